// Windows INI settings file in GBK (set.ini): one value per section and key.
#pragma once

#include <filesystem>
#include <string>

namespace kelvane::IniFile {

// The value, or the empty text when the file, the section or the key is missing or the file is not GBK.
std::string read(const std::filesystem::path &file, const std::string &section, const std::string &key);

// Sets the value, keeping every other line. False when the file cannot be written or is not a GBK text
// (such a file is left as it is rather than rewritten in a mangled form).
bool write(const std::filesystem::path &file, const std::string &section, const std::string &key,
           const std::string &value);

} // namespace kelvane::IniFile
