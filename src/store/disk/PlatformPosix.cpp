/*
 * Does the file, folder and environment work on Linux through POSIX calls. A replacement runs
 * through createReplacement, writeBytes or copyInto, flushToDisk, OpenFile::close and replaceFile,
 * in that order, and flushFolder then makes the new name last. OpenFile owns the descriptor of the
 * file being written until it is closed. The errno of a failing call is read at once, before
 * another call can change it.
 */
#include "store/disk/Platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane::platform {

namespace {

// Small enough for a progress bar to move smoothly over a register of some GB, large enough to cost nothing.
constexpr std::size_t kCopyChunk = std::size_t{64} << 20;

// An errno of 0 still comes back as a fault, Other with EIO, so that a failed call cannot look
// like a success. ENOENT counts as NoFolder because a file being made with O_CREAT is missing
// something only when its folder is.
FileError errorOf(int error)
{
    switch (error) {
    case 0:
        return {FileFault::Other, EIO};
    case EACCES:
    case EPERM:
        return {FileFault::NoPermission, error};
    case ENOSPC:
    case EDQUOT:
        return {FileFault::DiskFull, error};
    case EFBIG:
        return {FileFault::TooLarge, error};
    case EROFS:
        return {FileFault::ReadOnlyDisk, error};
    case ENOENT:
    case ENOTDIR:
        return {FileFault::NoFolder, error};
    case EISDIR:
        return {FileFault::IsFolder, error};
    case EBUSY:
    case ETXTBSY:
        return {FileFault::Busy, error};
    case ENAMETOOLONG:
        return {FileFault::NameTooLong, error};
    case ELOOP:
        return {FileFault::LinkLoop, error};
    default:
        return {FileFault::Other, error};
    }
}

int fdOf(const OpenFile &file)
{
    return static_cast<int>(file.handle());
}

// Gives a replaced file back to its owner, as when root replaces a user's file. Others may not change an
// owner: their file then becomes their own, as any new file would.
void keepOwner(int fd, const FileState &replaced)
{
    if (static_cast<uid_t>(replaced.owner) == ::geteuid() && static_cast<gid_t>(replaced.group) == ::getegid())
        return;
    const int changed = ::fchown(fd, static_cast<uid_t>(replaced.owner), static_cast<gid_t>(replaced.group));
    (void)changed;
}

std::filesystem::path environmentPath(const char *name)
{
    const char *value = std::getenv(name);
    if (!value || !*value)
        return {};
    return std::filesystem::path(value);
}

} // namespace

OpenFile::~OpenFile()
{
    close();
}

OpenFile &OpenFile::operator=(OpenFile &&other) noexcept
{
    if (this != &other) {
        close();
        handle_ = other.release();
    }
    return *this;
}

std::intptr_t OpenFile::release()
{
    const std::intptr_t handle = handle_;
    handle_ = kClosed;
    return handle;
}

FileError OpenFile::close()
{
    if (!isOpen())
        return {};
    // release() empties handle_ before the descriptor is closed, so a failed close is not tried
    // again: Linux has given the number up by then, and a second close could hit another file that
    // got it since.
    const int closed = ::close(static_cast<int>(release()));
    return closed == 0 ? FileError{} : errorOf(errno);
}

FileState fileState(const std::filesystem::path &file)
{
    FileState state;
    struct stat status {};
    // stat follows symbolic links. Whatever makes it fail, a missing file or a folder that may not
    // be searched, leaves `exists` false.
    if (::stat(file.c_str(), &status) != 0)
        return state;
    state.exists = true;
    state.isFolder = S_ISDIR(status.st_mode);
    state.isRegularFile = S_ISREG(status.st_mode);
    state.mode = status.st_mode & 0777;
    state.owner = status.st_uid;
    state.group = status.st_gid;
    return state;
}

OpenFile createReplacement(const std::filesystem::path &partial, const std::filesystem::path &,
                           const FileState &replaced, NewFileReaders readers, FileError &error)
{
    // A new file that gets its permissions below starts as 0600, so that others cannot open it
    // before then. Otherwise the umask cuts 0666 down, for example to 0644 with a umask of 022.
    const mode_t created = replaced.exists || readers == NewFileReaders::OwnerAlone ? 0600 : 0666;
    // O_TRUNC empties a partial file left by an earlier run. O_NOFOLLOW makes a symbolic link
    // under that name fail with ELOOP, which errorOf reports as LinkLoop.
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, created);
    if (fd < 0) {
        error = errorOf(errno);
        return {};
    }
    if (replaced.exists) {
        // The owner and group come before the mode, so that the group bits are not opened while
        // the file still has the group it was made with.
        keepOwner(fd, replaced);
        ::fchmod(fd, replaced.mode);
    } else if (readers == NewFileReaders::OwnerAlone) {
        ::fchmod(fd, 0600); // also over a temporary file a killed write left behind
    }
    return OpenFile(fd);
}

FileError writeBytes(OpenFile &file, std::string_view bytes)
{
    // write may take only a part: when it accepts 4 of 10 bytes, the next round sends the other 6.
    while (!bytes.empty()) {
        const ssize_t written = ::write(fdOf(file), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return errorOf(written < 0 ? errno : EIO);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

FileError copyInto(OpenFile &file, const std::filesystem::path &, const std::filesystem::path &source,
                   const CopyProgress &copied)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return {FileFault::Unreadable, errno};
    struct stat status {};
    const std::uintmax_t total = ::fstat(in, &status) == 0 ? static_cast<std::uintmax_t>(status.st_size) : 0;
    std::uintmax_t done = 0;
    FileError error;
    for (;;) {
        // Without an offset sendfile moves the position of `in` itself, so each call goes on where
        // the last one stopped: 150 MiB may go as 64, 64 and 22, and then 0 marks the end.
        const ssize_t part = ::sendfile(fdOf(file), in, nullptr, kCopyChunk);
        if (part < 0 && errno == EINTR)
            continue;
        if (part < 0)
            error = errorOf(errno);
        if (part <= 0)
            break;
        done += static_cast<std::uintmax_t>(part);
        // A source that grows during the copy, or whose size fstat could not tell, brings `done`
        // above `total`; passing the larger one keeps the progress within 100%.
        if (copied)
            copied(done, std::max(done, total));
    }
    ::close(in);
    return error;
}

FileError flushToDisk(OpenFile &file)
{
    return ::fsync(fdOf(file)) == 0 ? FileError{} : errorOf(errno);
}

FileError replaceFile(const std::filesystem::path &partial, const std::filesystem::path &target)
{
    // rename changes the name in one step, so a reader finds either the old file or the new one.
    // Both paths have to be on the same file system.
    return ::rename(partial.c_str(), target.c_str()) == 0 ? FileError{} : errorOf(errno);
}

void flushFolder(const std::filesystem::path &folder)
{
    // The parent path of a bare name such as set.ini is empty and stands for the current folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

OpenFile openForReading(const std::filesystem::path &file, ReadOpening &opening, std::uint64_t &size)
{
    opening = ReadOpening::Missing;
    size = 0;
    // O_NONBLOCK only keeps the open of a pipe from waiting; what was opened is checked before it is read.
    OpenFile opened(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!opened.isOpen())
        return {};
    const int fd = static_cast<int>(opened.handle());
    struct stat status {};
    // Asks the open descriptor and not the path, so the file checked is the file read even when
    // the name is replaced in between.
    if (::fstat(fd, &status) != 0)
        return {};
    if (!S_ISREG(status.st_mode)) {
        opening = ReadOpening::NotAFile;
        return {};
    }
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    size = static_cast<std::uint64_t>(status.st_size);
    opening = ReadOpening::Opened;
    return opened;
}

std::int64_t readBytes(OpenFile &file, char *into, std::size_t size)
{
    for (;;) {
        const ssize_t count = ::read(static_cast<int>(file.handle()), into, size);
        if (count >= 0 || errno != EINTR)
            return count;
    }
}

std::filesystem::path userDataFolder()
{
    // Relative XDG paths are invalid and ignored, as Qt does.
    auto dataHome = environmentPath("XDG_DATA_HOME");
    // With HOME at /home/u and no usable XDG_DATA_HOME this gives /home/u/.local/share/kelvane.
    if (dataHome.empty() || dataHome.is_relative())
        dataHome = environmentPath("HOME") / ".local" / "share";
    return dataHome / "kelvane";
}

std::filesystem::path programFile(const char *argv0)
{
    std::error_code error;
    auto exe = std::filesystem::canonical("/proc/self/exe", error);
    if (error)
        exe = std::filesystem::absolute(std::filesystem::path(argv0 ? argv0 : ""), error);
    return exe;
}

bool mayWriteIn(const std::filesystem::path &folder)
{
    return ::access(folder.c_str(), W_OK) == 0;
}

std::string environmentText(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

std::filesystem::path libpqServiceFile()
{
    // Without HOME the path stays empty instead of naming a file in the root folder.
    const std::string home = environmentText("HOME");
    return home.empty() ? std::filesystem::path() : std::filesystem::path(home + "/.pg_service.conf");
}

std::filesystem::path libpqPasswordFile()
{
    const std::string home = environmentText("HOME");
    return home.empty() ? std::filesystem::path() : std::filesystem::path(home + "/.pgpass");
}

} // namespace kelvane::platform
