// Whole-file reads and writes through std::filesystem paths (UTF-8 names on every platform).
#pragma once

#include "store/disk/ReplacingFile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelvane::FileIo {

// The file's bytes, or nothing when it cannot be opened or read.
std::optional<std::string> readAll(const std::filesystem::path &file);

// Writes the bytes to a temporary file beside `file` and moves it into place, so a failed write
// (a full disk, say) leaves the old file as it was; see ReplacingFile. False on any failure.
bool writeAll(const std::filesystem::path &file, std::string_view bytes, NewFileAccess access = NewFileAccess::Shared);

// A path from UTF-8 text, and back, the same on Windows and elsewhere.
std::filesystem::path pathFromUtf8(std::string_view utf8);
std::string pathToUtf8(const std::filesystem::path &path);

} // namespace kelvane::FileIo
