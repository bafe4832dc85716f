// The permission bits of a file, as `ls -l` shows them (0 when it cannot be read).
#pragma once

#include <filesystem>

#include <sys/stat.h>

namespace kelvane::test {

inline mode_t modeOf(const std::filesystem::path &file)
{
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

} // namespace kelvane::test
