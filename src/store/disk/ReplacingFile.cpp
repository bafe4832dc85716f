#include "store/disk/ReplacingFile.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane {

namespace {

constexpr int kMaxLinks = 40; // as the system's own limit on links followed in one path
// Small enough for a progress bar to move smoothly over a register of some GB, large enough to cost nothing.
constexpr std::size_t kCopyChunk = std::size_t{64} << 20;

std::string reasonOf(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return "没有写入这个位置的权限";
    case ENOSPC:
    case EDQUOT:
        return "磁盘空间不足";
    case EFBIG:
        return "文件超过了磁盘允许的大小";
    case EROFS:
        return "磁盘是只读的";
    case ENOENT:
    case ENOTDIR:
        return "文件夹不存在";
    case EISDIR:
        return "目标是一个文件夹";
    case EBUSY:
    case ETXTBSY:
        return "文件正被其他程序使用";
    case ENAMETOOLONG:
        return "文件名太长";
    case ELOOP:
        return "符号链接绕成了圈";
    default:
        return "系统错误 " + std::to_string(error);
    }
}

// The file a path names, symbolic links followed, also a link to a file not made yet; nothing when the
// links go round in a circle.
std::optional<std::filesystem::path> linkTarget(std::filesystem::path path)
{
    for (int followed = 0; followed < kMaxLinks; ++followed) {
        std::error_code error;
        if (!std::filesystem::is_symlink(path, error))
            return path;
        const std::filesystem::path next = std::filesystem::read_symlink(path, error);
        if (error)
            return path; // opening it tells why
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return std::nullopt;
}

// Gives a replaced file back to its owner, as when root replaces a user's file. Others may not change an
// owner: their file then becomes their own, as any new file would.
void keepOwner(int fd, const struct stat &existing)
{
    if (existing.st_uid == ::geteuid() && existing.st_gid == ::getegid())
        return;
    const int changed = ::fchown(fd, existing.st_uid, existing.st_gid);
    (void)changed;
}

// Writes what the system holds of a folder to the disk, so that a new name in it survives a power cut.
void syncFolder(const std::filesystem::path &folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

ReplacingFile::ReplacingFile(std::filesystem::path target, NewFileAccess access)
{
    const auto resolved = linkTarget(std::move(target));
    if (!resolved) {
        failWith(ELOOP);
        return;
    }
    target_ = *resolved;
    struct stat existing {};
    const bool exists = ::stat(target_.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        failWith(EISDIR);
        return;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        fail("目标不是普通文件");
        return;
    }
    partial_ = target_;
    partial_ += ".part";
    // A link left under the temporary name is not followed (O_NOFOLLOW): it could point anywhere.
    const mode_t created = exists || access == NewFileAccess::Private ? 0600 : 0666;
    fd_ = ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, created);
    if (fd_ < 0) {
        failWith(errno);
        partial_.clear(); // not ours to remove
        return;
    }
    if (exists) {
        keepOwner(fd_, existing);
        ::fchmod(fd_, existing.st_mode & 0777);
    } else if (access == NewFileAccess::Private) {
        ::fchmod(fd_, 0600); // also over a temporary file a killed write left behind
    }
}

ReplacingFile::~ReplacingFile()
{
    closeFile();
    if (committed_ || partial_.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove(partial_, ignored);
}

void ReplacingFile::fail(const std::string &reason)
{
    if (failure_.empty())
        failure_ = reason;
}

void ReplacingFile::failWith(int error)
{
    fail(reasonOf(error ? error : EIO));
}

void ReplacingFile::closeFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool ReplacingFile::write(std::string_view bytes)
{
    while (ok() && !bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            failWith(written < 0 ? errno : EIO);
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return ok();
}

bool ReplacingFile::copyFrom(const std::filesystem::path &source, const CopyProgress &copied)
{
    if (!ok())
        return false;
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        fail("无法读取文件");
        return false;
    }
    struct stat status {};
    const std::uintmax_t total = ::fstat(in, &status) == 0 ? static_cast<std::uintmax_t>(status.st_size) : 0;
    std::uintmax_t done = 0;
    for (;;) {
        const ssize_t part = ::sendfile(fd_, in, nullptr, kCopyChunk);
        if (part < 0 && errno == EINTR)
            continue;
        if (part < 0)
            failWith(errno);
        if (part <= 0)
            break;
        done += static_cast<std::uintmax_t>(part);
        if (copied)
            copied(done, std::max(done, total));
    }
    ::close(in);
    return ok();
}

bool ReplacingFile::commit()
{
    if (!ok())
        return false;
    if (::fsync(fd_) != 0) {
        failWith(errno);
        return false;
    }
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) {
        failWith(errno);
        return false;
    }
    if (::rename(partial_.c_str(), target_.c_str()) != 0) {
        failWith(errno);
        return false;
    }
    committed_ = true;
    syncFolder(target_.parent_path());
    return true;
}

std::string writeReplacing(const std::filesystem::path &target, std::string_view bytes, NewFileAccess access)
{
    ReplacingFile file(target, access);
    file.write(bytes);
    file.commit();
    return file.failure();
}

} // namespace kelvane
