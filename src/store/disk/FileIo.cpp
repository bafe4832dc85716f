#include "store/disk/FileIo.h"

#include <fstream>
#include <system_error>

namespace kelvane::FileIo {

std::optional<std::string> readAll(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes;
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (!error)
        bytes.reserve(static_cast<std::size_t>(size));
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        return std::nullopt;
    return bytes;
}

bool writeAll(const std::filesystem::path &file, std::string_view bytes, NewFileAccess access)
{
    return writeReplacing(file, bytes, access).empty();
}

std::filesystem::path pathFromUtf8(std::string_view utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string pathToUtf8(const std::filesystem::path &path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace kelvane::FileIo
