/*
 * Replaces a file by writing the new content beside it under a temporary name and moving that over
 * the target at the end, so the target keeps its old content until then. The constructor follows
 * links, checks what is there and opens the partial file; write and copyFrom fill it, and commit
 * puts it in place. These three do nothing once ok() is false, and the first failure's reason, a
 * Chinese text, is the one kept. The destructor removes a partial file that was not committed.
 */
#include "store/disk/ReplacingFile.h"

#include <optional>
#include <system_error>

namespace kelvane {

namespace {

using platform::FileError;
using platform::FileFault;

constexpr int kMaxLinks = 40; // as the system's own limit on links followed in one path

std::string reasonOf(const FileError &error)
{
    switch (error.fault) {
    case FileFault::NoPermission:
        return "没有写入这个位置的权限";
    case FileFault::DiskFull:
        return "磁盘空间不足";
    case FileFault::TooLarge:
        return "文件超过了磁盘允许的大小";
    case FileFault::ReadOnlyDisk:
        return "磁盘是只读的";
    case FileFault::NoFolder:
        return "文件夹不存在";
    case FileFault::IsFolder:
        return "目标是一个文件夹";
    case FileFault::Busy:
        return "文件正被其他程序使用";
    case FileFault::NameTooLong:
        return "文件名太长";
    case FileFault::LinkLoop:
        return "符号链接绕成了圈";
    case FileFault::Unreadable:
        return "无法读取文件";
    case FileFault::None:
    case FileFault::Other:
        break;
    }
    return "系统错误 " + std::to_string(error.code);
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
        // A relative link counts from the folder it lies in: /etc/a pointing to ../b/c goes on as
        // /etc/../b/c.
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return std::nullopt;
}

} // namespace

ReplacingFile::ReplacingFile(std::filesystem::path target, NewFileAccess access)
{
    const auto resolved = linkTarget(std::move(target));
    if (!resolved) {
        failWith({FileFault::LinkLoop});
        return;
    }
    target_ = *resolved;
    const platform::FileState existing = platform::fileState(target_);
    if (existing.exists && existing.isFolder) {
        failWith({FileFault::IsFolder});
        return;
    }
    // The final move would put a regular file in the place of a device or a pipe.
    if (existing.exists && !existing.isRegularFile) {
        fail("目标不是普通文件");
        return;
    }
    // set.ini is written as set.ini.part in the same folder, which keeps the final move within one
    // file system.
    partial_ = target_;
    partial_ += ".part";
    FileError error;
    file_ = platform::createReplacement(partial_, target_, existing,
                                        access == NewFileAccess::Private ? platform::NewFileReaders::OwnerAlone
                                                                         : platform::NewFileReaders::AsUsual,
                                        error);
    if (!file_.isOpen()) {
        failWith(error);
        partial_.clear(); // not ours to remove
    }
}

ReplacingFile::~ReplacingFile()
{
    // Closed before the removal, since Windows does not delete a file that is open without
    // sharing. partial_ is empty when the constructor failed, and then nothing is removed.
    file_.close();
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

void ReplacingFile::failWith(const FileError &error)
{
    // An error without a fault is still recorded as a failure, here with the text "系统错误 5".
    fail(reasonOf(error.fault == FileFault::None ? FileError{FileFault::Other, 5} : error));
}

bool ReplacingFile::write(std::string_view bytes)
{
    if (ok() && !bytes.empty()) {
        if (const FileError error = platform::writeBytes(file_, bytes))
            failWith(error);
    }
    return ok();
}

bool ReplacingFile::copyFrom(const std::filesystem::path &source, const CopyProgress &copied)
{
    if (!ok())
        return false;
    if (const FileError error = platform::copyInto(file_, partial_, source, copied))
        failWith(error);
    return ok();
}

bool ReplacingFile::commit()
{
    if (!ok())
        return false;
    // The order matters: the bytes go to the disk before the name changes, or a power cut could
    // leave the target's name on incomplete data, and the close comes before the move, which
    // Windows refuses for a file open without sharing.
    if (const FileError error = platform::flushToDisk(file_)) {
        failWith(error);
        return false;
    }
    if (const FileError error = file_.close()) {
        failWith(error);
        return false;
    }
    if (const FileError error = platform::replaceFile(partial_, target_)) {
        failWith(error);
        return false;
    }
    committed_ = true;
    platform::flushFolder(target_.parent_path());
    return true;
}

std::string writeReplacing(const std::filesystem::path &target, std::string_view bytes, NewFileAccess access)
{
    // The results need no check in between, as commit does nothing after a failed write. Empty
    // `bytes` still replace the target, with an empty file.
    ReplacingFile file(target, access);
    file.write(bytes);
    file.commit();
    return file.failure();
}

} // namespace kelvane
