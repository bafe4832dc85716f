/*
 * Collects the bytes in a ".part" file next to the target and renames it over the target in
 * commit(). The first failure is kept in failure_ and turns later write() and commit() calls into
 * no-ops, so a caller can run the whole sequence and check once at the end.
 */
#include "export/ReplacingFile.h"

#include <cerrno>
#include <system_error>

namespace kelvane {

namespace {

std::string reasonOf(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return "没有写入这个位置的权限";
    case ENOSPC:
    case EDQUOT:
        return "磁盘空间不足";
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
    default:
        return "系统错误 " + std::to_string(error);
    }
}

} // namespace

ReplacingFile::ReplacingFile(std::filesystem::path target) : target_(std::move(target))
{
    std::error_code error;
    // partial_ is still empty on this path, so the destructor has nothing to remove.
    if (std::filesystem::is_directory(target_, error)) {
        fail(reasonOf(EISDIR));
        return;
    }
    // Staying in the target's folder lets the rename work without copying between file systems.
    partial_ = target_;
    partial_ += ".part";
    // The stream reports only that it failed, so the cause is taken from errno, cleared first to
    // keep out an older error.
    errno = 0;
    out_.open(partial_, std::ios::binary | std::ios::trunc);
    if (!out_)
        fail(reasonOf(errno ? errno : ENOENT));
}

ReplacingFile::~ReplacingFile()
{
    if (committed_ || partial_.empty())
        return;
    out_.close();
    std::error_code ignored;
    std::filesystem::remove(partial_, ignored);
}

void ReplacingFile::fail(const std::string &reason)
{
    if (failure_.empty())
        failure_ = reason;
}

bool ReplacingFile::write(std::string_view bytes)
{
    if (!ok())
        return false;
    errno = 0;
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out_)
        fail(reasonOf(errno ? errno : EIO));
    return ok();
}

bool ReplacingFile::commit()
{
    if (!ok())
        return false;
    errno = 0;
    out_.flush();
    out_.close();
    // Buffered bytes may reach the disk only now, so a full disk can first show here, before the
    // old file is replaced.
    if (out_.fail()) {
        fail(reasonOf(errno ? errno : EIO));
        return false;
    }
    std::error_code error;
    std::filesystem::rename(partial_, target_, error);
    if (error) {
        fail(reasonOf(error.value()));
        return false;
    }
    committed_ = true;
    return true;
}

std::string writeReplacing(const std::filesystem::path &target, std::string_view bytes)
{
    ReplacingFile file(target);
    file.write(bytes);
    file.commit();
    return file.failure();
}

} // namespace kelvane
