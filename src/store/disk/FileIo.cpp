/*
 * Reads whole files under a size limit, passes writes on to writeReplacing(), and words sizes and
 * read faults for messages. readAll() goes through readFile() with the largest possible limit and
 * drops the reason for a failure.
 */
#include "store/disk/FileIo.h"

#include <limits>

namespace kelvane::FileIo {

FileBytes readFile(const std::filesystem::path &file, std::uint64_t maxBytes)
{
    InputFile in(file);
    if (in.fault() != ReadFault::None)
        return {in.fault(), {}};
    if (in.size() > maxBytes)
        return {ReadFault::TooLarge, {}};
    FileBytes read;
    read.bytes.reserve(static_cast<std::size_t>(in.size()));
    char buffer[1 << 16];
    for (;;) {
        const std::optional<std::size_t> count = in.read(buffer, sizeof buffer);
        if (!count)
            return {ReadFault::Unreadable, {}};
        if (*count == 0)
            return read;
        // Tested before the append, so `bytes` never exceeds the limit even when the file outgrew
        // the size checked above; exactly `maxBytes` is still accepted.
        if (read.bytes.size() + *count > maxBytes)
            return {ReadFault::TooLarge, {}};
        read.bytes.append(buffer, *count);
    }
}

std::optional<std::string> readAll(const std::filesystem::path &file)
{
    FileBytes read = readFile(file, std::numeric_limits<std::uint64_t>::max());
    if (read.fault != ReadFault::None)
        return std::nullopt;
    // A member of a local is not moved implicitly: without std::move the whole content would be
    // copied.
    return std::move(read.bytes);
}

std::string sizeText(std::uint64_t bytes)
{
    constexpr std::uint64_t kMegabyte = 1 << 20, kGigabyte = kMegabyte << 10;
    // Only whole gigabytes are given in GB; the rest is rounded up to megabytes, so 1.5 GB reads
    // "1536 MB" and a single byte "1 MB".
    if (bytes >= kGigabyte && bytes % kGigabyte == 0)
        return std::to_string(bytes / kGigabyte) + " GB";
    return std::to_string((bytes + kMegabyte - 1) / kMegabyte) + " MB";
}

std::string readFaultText(ReadFault fault, std::uint64_t maxBytes)
{
    switch (fault) {
    case ReadFault::NotAFile:
        return "不是普通文件（而是文件夹、管道或设备）";
    case ReadFault::TooLarge:
        return "超过了 " + sizeText(maxBytes);
    case ReadFault::Unreadable:
        return "读取时出错";
    case ReadFault::Missing:
    case ReadFault::None:
        break;
    }
    return "不存在或无法打开";
}

bool writeAll(const std::filesystem::path &file, std::string_view bytes, NewFileAccess access)
{
    return writeReplacing(file, bytes, access).empty();
}

std::filesystem::path pathFromUtf8(std::string_view utf8)
{
    // The char8_t string makes the path constructor take the text as UTF-8; from plain char,
    // Windows would decode it by the active code page.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string pathToUtf8(const std::filesystem::path &path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace kelvane::FileIo
