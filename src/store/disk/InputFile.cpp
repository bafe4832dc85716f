#include "store/disk/InputFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane {

InputFile::InputFile(const std::filesystem::path &file)
{
    // O_NONBLOCK only keeps the open of a pipe from waiting; the file is checked before anything is read.
    fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0)
        return;
    struct stat status {};
    const bool known = ::fstat(fd_, &status) == 0;
    if (!known || !S_ISREG(status.st_mode)) {
        fault_ = known ? ReadFault::NotAFile : ReadFault::Missing;
        ::close(fd_);
        fd_ = -1;
        return;
    }
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    size_ = static_cast<std::uint64_t>(status.st_size);
    fault_ = ReadFault::None;
}

InputFile::~InputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::optional<std::size_t> InputFile::read(char *into, std::size_t size)
{
    if (fd_ < 0)
        return std::nullopt;
    for (;;) {
        const ssize_t count = ::read(fd_, into, size);
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno != EINTR)
            return std::nullopt;
    }
}

} // namespace kelvane
