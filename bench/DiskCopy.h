// Copies of a database for a timed run, already on the disk as a seller's register is: a copy left in the
// page cache unwritten is written out by the first commit's fsync, in the timed process, whose time then
// depends on how much of the copy the kernel happened to have written meanwhile.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace kelvane::bench {

// Copies `from` over `to` and waits until the copy is on the disk; false when either step failed.
inline bool copyToDisk(const std::filesystem::path &from, const std::filesystem::path &to)
{
    std::error_code error;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        return false;
    const int file = ::open(to.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    const bool synced = ::fsync(file) == 0;
    ::close(file);
    return synced;
}

} // namespace kelvane::bench
