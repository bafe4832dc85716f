// Whole-file reads and writes through std::filesystem paths (UTF-8 names on every platform).
#pragma once

#include "store/disk/InputFile.h"
#include "store/disk/ReplacingFile.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelvane::FileIo {

// What a read found: the bytes, or why there are none.
struct FileBytes {
    ReadFault fault = ReadFault::None;
    std::string bytes;
};

// The bytes of a regular file of at most `maxBytes` (see InputFile). A larger one gives TooLarge before
// anything is read, as does one that grows past it while it is read: each reader takes no more than a real
// file of its kind ever holds, so a wrong choice never fills the memory.
FileBytes readFile(const std::filesystem::path &file, std::uint64_t maxBytes);

// The bytes of a regular file of any size, or nothing when it cannot be read (for the program's own files
// and the tools).
std::optional<std::string> readAll(const std::filesystem::path &file);

// A size in the units a seller reads: "64 MB", "2 GB".
std::string sizeText(std::uint64_t bytes);

// Why the file was not read, to follow its name: "不是普通文件（而是文件夹、管道或设备）",
// "超过了 64 MB", "不存在或无法打开", "读取时出错".
std::string readFaultText(ReadFault fault, std::uint64_t maxBytes);

// Writes the bytes to a temporary file beside `file` and moves it into place, so a failed write
// (a full disk, say) leaves the old file as it was; see ReplacingFile. False on any failure.
bool writeAll(const std::filesystem::path &file, std::string_view bytes, NewFileAccess access = NewFileAccess::Shared);

// A path from UTF-8 text, and back, the same on Windows and elsewhere.
std::filesystem::path pathFromUtf8(std::string_view utf8);
std::string pathToUtf8(const std::filesystem::path &path);

} // namespace kelvane::FileIo
