// A file opened for reading, only when it is a regular file: a pipe (FIFO) would make a read wait for a
// writer that never comes, and a device (/dev/zero) never ends.
#pragma once

#include "store/disk/Platform.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace kelvane {

enum class ReadFault {
    None,
    Missing,    // missing, or it cannot be opened (no right to read it, a lock)
    NotAFile,   // a folder, a pipe, a device or a socket
    TooLarge,   // larger than the reader takes
    Unreadable, // an error while reading
};

class InputFile {
public:
    // Opens without waiting and keeps the file open only when it is a regular file (platform::openForReading).
    explicit InputFile(const std::filesystem::path &file);

    // None when the file is open; Missing or NotAFile otherwise.
    ReadFault fault() const { return fault_; }
    // Its size when it was opened.
    std::uint64_t size() const { return size_; }

    // Reads up to `size` bytes into `into`: how many, 0 at the end of the file, nothing on an error.
    std::optional<std::size_t> read(char *into, std::size_t size);

private:
    platform::OpenFile file_;
    ReadFault fault_ = ReadFault::Missing;
    std::uint64_t size_ = 0;
};

} // namespace kelvane
