/*
 * Puts a VFS in front of SQLite's default one that announces each write, truncation, sync and
 * removal to beforeChange and passes it on only when that returns SQLITE_OK. SQLite reaches the
 * owning object through pAppData for calls on the VFS and through the owner pointer in each open
 * file for calls on files. Each file object is a small wrapper with the real VFS's file right
 * behind it in the same allocation. Connections opened through the VFS must be closed before it is
 * destroyed, and nested ones must go in reverse order, since each puts back the default it found.
 */
#include "support/WrappingVfs.h"

#include <cstddef>

namespace kelvane::test {

namespace {

// SQLite hands out file objects aligned to 8 bytes; the real file follows right after this one.
struct alignas(8) WrappedFile {
    // Must stay the first member: SQLite's sqlite3_file pointer and the WrappedFile pointer are
    // the same address, and wrapped casts between them.
    sqlite3_file base;
    WrappingVfs *owner;
    bool databaseFile;
};
// The real file starts at this offset, so a size that is no multiple of 8 would misalign it.
static_assert(sizeof(WrappedFile) % 8 == 0);

sqlite3_file *realFile(sqlite3_file *file)
{
    return reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + sizeof(WrappedFile));
}

WrappedFile *wrapped(sqlite3_file *file)
{
    return reinterpret_cast<WrappedFile *>(file);
}

int beforeChange(sqlite3_file *file, WrappingVfs::Change change, sqlite3_int64 growth)
{
    return wrapped(file)->owner->beforeChange(change, wrapped(file)->databaseFile, growth);
}

int fileClose(sqlite3_file *file)
{
    sqlite3_file *real = realFile(file);
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}

int fileRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file *real = realFile(file);
    return real->pMethods->xRead(real, buffer, amount, offset);
}

int fileWrite(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file *real = realFile(file);
    sqlite3_int64 size = 0;
    // The size is needed before the write to tell growth. In a file of 8192 bytes, 4096 bytes
    // written at offset 8192 grow it by 4096; written at offset 0 they give -4096, which is passed
    // on as 0.
    if (real->pMethods->xFileSize(real, &size) != SQLITE_OK)
        return SQLITE_IOERR_FSTAT;
    const sqlite3_int64 growth = offset + amount - size;
    // A refusal returns before the real write, so the file keeps its old content and SQLite sees
    // the code as the write's own result.
    if (const int refused = beforeChange(file, WrappingVfs::Change::Write, growth > 0 ? growth : 0))
        return refused;
    return real->pMethods->xWrite(real, buffer, amount, offset);
}

int fileTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    if (const int refused = beforeChange(file, WrappingVfs::Change::Truncate, 0))
        return refused;
    sqlite3_file *real = realFile(file);
    return real->pMethods->xTruncate(real, size);
}

int fileSync(sqlite3_file *file, int flags)
{
    if (const int refused = beforeChange(file, WrappingVfs::Change::Sync, 0))
        return refused;
    sqlite3_file *real = realFile(file);
    return real->pMethods->xSync(real, flags);
}

int fileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    sqlite3_file *real = realFile(file);
    return real->pMethods->xFileSize(real, size);
}

int fileLock(sqlite3_file *file, int level)
{
    sqlite3_file *real = realFile(file);
    return real->pMethods->xLock(real, level);
}

int fileUnlock(sqlite3_file *file, int level)
{
    sqlite3_file *real = realFile(file);
    return real->pMethods->xUnlock(real, level);
}

int fileCheckReservedLock(sqlite3_file *file, int *reserved)
{
    sqlite3_file *real = realFile(file);
    return real->pMethods->xCheckReservedLock(real, reserved);
}

int fileControl(sqlite3_file *file, int op, void *argument)
{
    sqlite3_file *real = realFile(file);
    return real->pMethods->xFileControl(real, op, argument);
}

int fileSectorSize(sqlite3_file *file)
{
    sqlite3_file *real = realFile(file);
    return real->pMethods->xSectorSize(real);
}

int fileDeviceCharacteristics(sqlite3_file *file)
{
    sqlite3_file *real = realFile(file);
    return real->pMethods->xDeviceCharacteristics(real);
}

// Version 1: no shared memory (the database uses a rollback journal) and no memory mapping.
const sqlite3_io_methods kMethods = {
    1,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

WrappingVfs *ownerOf(sqlite3_vfs *vfs)
{
    return static_cast<WrappingVfs *>(vfs->pAppData);
}

int vfsOpen(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    WrappedFile *wrapper = wrapped(file);
    // SQLite calls xClose after a failed open if pMethods is set, so it stays null until the real
    // open has succeeded.
    wrapper->base.pMethods = nullptr;
    wrapper->owner = ownerOf(vfs);
    // Journals and temporary files are opened with other flags and so count as not being the
    // database.
    wrapper->databaseFile = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    sqlite3_vfs *real = ownerOf(vfs)->realVfs();
    // The real VFS gets its own pointer and the space behind the wrapper, so it works as if it had
    // been called directly.
    const int result = real->xOpen(real, name, realFile(file), flags, outFlags);
    if (result == SQLITE_OK)
        wrapper->base.pMethods = &kMethods;
    return result;
}

int vfsDelete(sqlite3_vfs *vfs, const char *name, int syncDirectory)
{
    // Only a name is known here, with no open file to ask, so a removal is always announced with
    // databaseFile false.
    if (const int refused = ownerOf(vfs)->beforeChange(WrappingVfs::Change::Delete, false, 0))
        return refused;
    sqlite3_vfs *real = ownerOf(vfs)->realVfs();
    return real->xDelete(real, name, syncDirectory);
}

int vfsAccess(sqlite3_vfs *vfs, const char *name, int flags, int *result)
{
    sqlite3_vfs *real = ownerOf(vfs)->realVfs();
    return real->xAccess(real, name, flags, result);
}

int vfsFullPathname(sqlite3_vfs *vfs, const char *name, int size, char *out)
{
    sqlite3_vfs *real = ownerOf(vfs)->realVfs();
    return real->xFullPathname(real, name, size, out);
}

int vfsRandomness(sqlite3_vfs *vfs, int size, char *out)
{
    sqlite3_vfs *real = ownerOf(vfs)->realVfs();
    return real->xRandomness(real, size, out);
}

int vfsSleep(sqlite3_vfs *vfs, int microseconds)
{
    sqlite3_vfs *real = ownerOf(vfs)->realVfs();
    return real->xSleep(real, microseconds);
}

int vfsCurrentTime(sqlite3_vfs *vfs, double *now)
{
    sqlite3_vfs *real = ownerOf(vfs)->realVfs();
    return real->xCurrentTime(real, now);
}

int vfsGetLastError(sqlite3_vfs *vfs, int size, char *out)
{
    sqlite3_vfs *real = ownerOf(vfs)->realVfs();
    // A VFS may leave this method out; 0 then tells SQLite that there is no further error code.
    return real->xGetLastError ? real->xGetLastError(real, size, out) : 0;
}

} // namespace

WrappingVfs::WrappingVfs(const char *name)
{
    // Looked up before registering, as afterwards the default would be this VFS itself and its
    // calls would go round in circles.
    previous_ = sqlite3_vfs_find(nullptr);
    // Version 1 keeps SQLite from looking for the methods that later versions of the structure
    // add.
    vfs_.iVersion = 1;
    // SQLite allocates this many bytes for each file, which must hold both objects: a wrapper of
    // 24 bytes and a real file of 120 would need 144.
    vfs_.szOsFile = static_cast<int>(sizeof(WrappedFile)) + previous_->szOsFile;
    vfs_.mxPathname = previous_->mxPathname;
    // SQLite keeps this pointer rather than a copy, so the name must live as long as the VFS; a
    // string literal does.
    vfs_.zName = name;
    vfs_.pAppData = this;
    vfs_.xOpen = vfsOpen;
    vfs_.xDelete = vfsDelete;
    vfs_.xAccess = vfsAccess;
    vfs_.xFullPathname = vfsFullPathname;
    vfs_.xRandomness = vfsRandomness;
    vfs_.xSleep = vfsSleep;
    vfs_.xCurrentTime = vfsCurrentTime;
    vfs_.xGetLastError = vfsGetLastError;
    // SQLite links the structure itself into its list, so the object must stay at its address
    // until it is unregistered. The 1 makes it the default.
    sqlite3_vfs_register(&vfs_, 1);
}

WrappingVfs::~WrappingVfs()
{
    // Removing the default leaves SQLite to pick another VFS, so the earlier one is registered as
    // default again by name of its pointer.
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(previous_, 1);
}

} // namespace kelvane::test
