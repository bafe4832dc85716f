#include "store/WriteCoalescingVfs.h"

#include <sqlite3.h>

#include <cstring>

namespace kelvane {

namespace {

// The unix VFS writes at most 128 KB - 1 bytes per call (and fails a larger write as "disk full").
constexpr int kGatherBytes = 64 * 1024;
// Reads of the database file are served from a window of this many bytes read at once: an import or a
// list walks tables roughly in page order, one 1 KB page per read.
constexpr int kAheadBytes = 16 * 1024;
constexpr const char *kVfsName = "kelvane-coalescing";

// SQLite allocates szOsFile bytes per open file: this header, then the platform VFS's own file object.
struct CoalescingFile {
    sqlite3_file base;
    sqlite3_file *real;
    char *gathered;      // null for files whose writes go straight through
    sqlite3_int64 start; // file offset of gathered[0]
    int length;          // bytes gathered
    int deferredError;   // a gathered write that failed where SQLite does not look at the result
    char *ahead;         // the database file's read window; null for other files
    sqlite3_int64 aheadStart;
    int aheadLength; // 0 while the window holds nothing
};

constexpr int realFileOffset()
{
    return static_cast<int>((sizeof(CoalescingFile) + 7) & ~std::size_t{7});
}

CoalescingFile *coalescing(sqlite3_file *file)
{
    return reinterpret_cast<CoalescingFile *>(file);
}

sqlite3_file *realFile(sqlite3_file *file)
{
    return coalescing(file)->real;
}

const sqlite3_io_methods *realMethods(sqlite3_file *file)
{
    return realFile(file)->pMethods;
}

sqlite3_vfs *realVfs(sqlite3_vfs *vfs)
{
    return static_cast<sqlite3_vfs *>(vfs->pAppData);
}

// The window holds the file as it was read; any write, size change or lock change may make it stale
// (others can write the file only while this connection holds no lock).
void forgetAhead(sqlite3_file *f)
{
    coalescing(f)->aheadLength = 0;
}

int writeGathered(CoalescingFile *file)
{
    if (file->length == 0)
        return SQLITE_OK;
    const int rc = file->real->pMethods->xWrite(file->real, file->gathered, file->length, file->start);
    file->length = 0;
    return rc;
}

// For calls whose result SQLite checks: the failure of an earlier gathered write comes out here.
int flushChecked(sqlite3_file *f)
{
    CoalescingFile *file = coalescing(f);
    if (file->deferredError != SQLITE_OK) {
        const int rc = file->deferredError;
        file->deferredError = SQLITE_OK;
        file->length = 0;
        return rc;
    }
    return writeGathered(file);
}

// For calls whose result SQLite may ignore: a failure is kept for the next checked call (a sync at the
// latest), so a lost write never passes as stored.
void flushKeepingError(sqlite3_file *f)
{
    CoalescingFile *file = coalescing(f);
    const int rc = writeGathered(file);
    if (rc != SQLITE_OK && file->deferredError == SQLITE_OK)
        file->deferredError = rc;
}

int closeFile(sqlite3_file *f)
{
    CoalescingFile *file = coalescing(f);
    const int flushed = file->gathered ? flushChecked(f) : SQLITE_OK;
    const int closed = realMethods(f)->xClose(realFile(f));
    sqlite3_free(file->gathered);
    file->gathered = nullptr;
    sqlite3_free(file->ahead);
    file->ahead = nullptr;
    return flushed != SQLITE_OK ? flushed : closed;
}

bool windowHolds(const CoalescingFile *file, int amount, sqlite3_int64 offset)
{
    return file->aheadLength > 0 && offset >= file->aheadStart &&
           offset + amount <= file->aheadStart + file->aheadLength;
}

// Fills the window with the aligned piece of the file around the read; false (window empty) near the end
// of the file or on an error, where the read goes to the file as asked.
bool fillWindow(sqlite3_file *f, int amount, sqlite3_int64 offset)
{
    CoalescingFile *file = coalescing(f);
    const sqlite3_int64 start = offset - offset % kAheadBytes;
    file->aheadLength = 0;
    if (offset + amount > start + kAheadBytes)
        return false;
    if (realMethods(f)->xRead(realFile(f), file->ahead, kAheadBytes, start) != SQLITE_OK)
        return false;
    file->aheadStart = start;
    file->aheadLength = kAheadBytes;
    return true;
}

int readFile(sqlite3_file *f, void *data, int amount, sqlite3_int64 offset)
{
    CoalescingFile *file = coalescing(f);
    if (file->gathered) {
        if (const int rc = flushChecked(f); rc != SQLITE_OK)
            return rc;
    }
    if (file->ahead && (windowHolds(file, amount, offset) || fillWindow(f, amount, offset))) {
        std::memcpy(data, file->ahead + (offset - file->aheadStart), static_cast<std::size_t>(amount));
        return SQLITE_OK;
    }
    return realMethods(f)->xRead(realFile(f), data, amount, offset);
}

int writeFile(sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset)
{
    CoalescingFile *file = coalescing(f);
    forgetAhead(f);
    if (!file->gathered)
        return realMethods(f)->xWrite(realFile(f), data, amount, offset);
    const sqlite3_int64 end = file->start + file->length;
    if (file->length > 0 && file->deferredError == SQLITE_OK) {
        if (offset == end && file->length + amount <= kGatherBytes) {
            std::memcpy(file->gathered + file->length, data, static_cast<std::size_t>(amount));
            file->length += amount;
            return SQLITE_OK;
        }
        if (offset >= file->start && offset + amount <= end) {
            std::memcpy(file->gathered + (offset - file->start), data, static_cast<std::size_t>(amount));
            return SQLITE_OK;
        }
    }
    if (const int rc = flushChecked(f); rc != SQLITE_OK)
        return rc;
    if (amount > kGatherBytes)
        return realMethods(f)->xWrite(realFile(f), data, amount, offset);
    std::memcpy(file->gathered, data, static_cast<std::size_t>(amount));
    file->start = offset;
    file->length = amount;
    return SQLITE_OK;
}

int truncateFile(sqlite3_file *f, sqlite3_int64 size)
{
    forgetAhead(f);
    if (coalescing(f)->gathered) {
        if (const int rc = flushChecked(f); rc != SQLITE_OK)
            return rc;
    }
    return realMethods(f)->xTruncate(realFile(f), size);
}

int syncFile(sqlite3_file *f, int flags)
{
    if (coalescing(f)->gathered) {
        if (const int rc = flushChecked(f); rc != SQLITE_OK)
            return rc;
    }
    return realMethods(f)->xSync(realFile(f), flags);
}

int fileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    if (coalescing(f)->gathered) {
        if (const int rc = flushChecked(f); rc != SQLITE_OK)
            return rc;
    }
    return realMethods(f)->xFileSize(realFile(f), size);
}

int lockFile(sqlite3_file *f, int level)
{
    forgetAhead(f);
    if (coalescing(f)->gathered)
        flushKeepingError(f);
    return realMethods(f)->xLock(realFile(f), level);
}

// Other connections may read the file once the lock is lowered: everything gathered goes out first.
int unlockFile(sqlite3_file *f, int level)
{
    forgetAhead(f);
    if (coalescing(f)->gathered)
        flushKeepingError(f);
    return realMethods(f)->xUnlock(realFile(f), level);
}

int checkReservedLock(sqlite3_file *f, int *reserved)
{
    return realMethods(f)->xCheckReservedLock(realFile(f), reserved);
}

// A file control may stand in for a sync (synchronous=OFF) or start an atomic write: flush first.
int fileControl(sqlite3_file *f, int op, void *arg)
{
    forgetAhead(f);
    if (coalescing(f)->gathered)
        flushKeepingError(f);
    return realMethods(f)->xFileControl(realFile(f), op, arg);
}

int sectorSize(sqlite3_file *f)
{
    return realMethods(f)->xSectorSize(realFile(f));
}

// Writes reach the disk gathered and later than issued, so the file must not claim that it keeps
// the order of writes or writes batches atomically.
int deviceCharacteristics(sqlite3_file *f)
{
    const int characteristics = realMethods(f)->xDeviceCharacteristics(realFile(f));
    return characteristics & ~(SQLITE_IOCAP_SEQUENTIAL | SQLITE_IOCAP_BATCH_ATOMIC);
}

int shmMap(sqlite3_file *f, int region, int size, int extend, void volatile **memory)
{
    if (realMethods(f)->iVersion < 2)
        return SQLITE_IOERR_SHMMAP;
    return realMethods(f)->xShmMap(realFile(f), region, size, extend, memory);
}

int shmLock(sqlite3_file *f, int offset, int count, int flags)
{
    if (realMethods(f)->iVersion < 2)
        return SQLITE_IOERR_SHMLOCK;
    return realMethods(f)->xShmLock(realFile(f), offset, count, flags);
}

void shmBarrier(sqlite3_file *f)
{
    if (realMethods(f)->iVersion >= 2)
        realMethods(f)->xShmBarrier(realFile(f));
}

int shmUnmap(sqlite3_file *f, int deleteFlag)
{
    if (realMethods(f)->iVersion < 2)
        return SQLITE_OK;
    return realMethods(f)->xShmUnmap(realFile(f), deleteFlag);
}

// A memory-mapped read would bypass what is gathered.
int fetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **pointer)
{
    *pointer = nullptr;
    if (coalescing(f)->gathered) {
        if (const int rc = flushChecked(f); rc != SQLITE_OK)
            return rc;
    }
    if (realMethods(f)->iVersion < 3)
        return SQLITE_OK;
    return realMethods(f)->xFetch(realFile(f), offset, amount, pointer);
}

int unfetch(sqlite3_file *f, sqlite3_int64 offset, void *pointer)
{
    if (realMethods(f)->iVersion < 3)
        return SQLITE_OK;
    return realMethods(f)->xUnfetch(realFile(f), offset, pointer);
}

const sqlite3_io_methods kCoalescingMethods = {
    3,
    closeFile,
    readFile,
    writeFile,
    truncateFile,
    syncFile,
    fileSize,
    lockFile,
    unlockFile,
    checkReservedLock,
    fileControl,
    sectorSize,
    deviceCharacteristics,
    shmMap,
    shmLock,
    shmBarrier,
    shmUnmap,
    fetch,
    unfetch,
};

bool gathersWrites(int flags)
{
    return (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL)) != 0;
}

int openFile(sqlite3_vfs *vfs, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    CoalescingFile *file = coalescing(f);
    file->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(f) + realFileOffset());
    file->real->pMethods = nullptr;
    file->gathered = nullptr;
    file->start = 0;
    file->length = 0;
    file->deferredError = SQLITE_OK;
    file->ahead = nullptr;
    file->aheadStart = 0;
    file->aheadLength = 0;
    const int rc = realVfs(vfs)->xOpen(realVfs(vfs), name, file->real, flags, outFlags);
    // SQLite closes a file whose methods are set, even when the open failed.
    f->pMethods = file->real->pMethods ? &kCoalescingMethods : nullptr;
    if (rc == SQLITE_OK && gathersWrites(flags))
        file->gathered = static_cast<char *>(sqlite3_malloc(kGatherBytes)); // none: writes go straight through
    if (rc == SQLITE_OK && (flags & SQLITE_OPEN_MAIN_DB))
        file->ahead = static_cast<char *>(sqlite3_malloc(kAheadBytes)); // none: reads go straight through
    return rc;
}

int deletePath(sqlite3_vfs *vfs, const char *name, int syncDirectory)
{
    return realVfs(vfs)->xDelete(realVfs(vfs), name, syncDirectory);
}

int accessPath(sqlite3_vfs *vfs, const char *name, int flags, int *result)
{
    return realVfs(vfs)->xAccess(realVfs(vfs), name, flags, result);
}

int fullPathname(sqlite3_vfs *vfs, const char *name, int size, char *out)
{
    return realVfs(vfs)->xFullPathname(realVfs(vfs), name, size, out);
}

void *dlOpen(sqlite3_vfs *vfs, const char *name)
{
    return realVfs(vfs)->xDlOpen(realVfs(vfs), name);
}

void dlError(sqlite3_vfs *vfs, int size, char *message)
{
    realVfs(vfs)->xDlError(realVfs(vfs), size, message);
}

void (*dlSym(sqlite3_vfs *vfs, void *library, const char *symbol))(void)
{
    return realVfs(vfs)->xDlSym(realVfs(vfs), library, symbol);
}

void dlClose(sqlite3_vfs *vfs, void *library)
{
    realVfs(vfs)->xDlClose(realVfs(vfs), library);
}

int randomness(sqlite3_vfs *vfs, int size, char *out)
{
    return realVfs(vfs)->xRandomness(realVfs(vfs), size, out);
}

int sleepFor(sqlite3_vfs *vfs, int microseconds)
{
    return realVfs(vfs)->xSleep(realVfs(vfs), microseconds);
}

int currentTime(sqlite3_vfs *vfs, double *now)
{
    return realVfs(vfs)->xCurrentTime(realVfs(vfs), now);
}

int lastError(sqlite3_vfs *vfs, int size, char *message)
{
    return realVfs(vfs)->xGetLastError ? realVfs(vfs)->xGetLastError(realVfs(vfs), size, message) : 0;
}

int currentTimeInt64(sqlite3_vfs *vfs, sqlite3_int64 *now)
{
    sqlite3_vfs *real = realVfs(vfs);
    if (real->iVersion >= 2 && real->xCurrentTimeInt64)
        return real->xCurrentTimeInt64(real, now);
    double days = 0;
    const int rc = real->xCurrentTime(real, &days);
    *now = static_cast<sqlite3_int64>(days * 86400000.0);
    return rc;
}

sqlite3_vfs *registerVfs()
{
    if (sqlite3_initialize() != SQLITE_OK)
        return nullptr;
    sqlite3_vfs *real = sqlite3_vfs_find(nullptr);
    if (!real)
        return nullptr;
    static sqlite3_vfs vfs{};
    vfs.iVersion = 2;
    vfs.szOsFile = realFileOffset() + real->szOsFile;
    vfs.mxPathname = real->mxPathname;
    vfs.zName = kVfsName;
    vfs.pAppData = real;
    vfs.xOpen = openFile;
    vfs.xDelete = deletePath;
    vfs.xAccess = accessPath;
    vfs.xFullPathname = fullPathname;
    vfs.xDlOpen = dlOpen;
    vfs.xDlError = dlError;
    vfs.xDlSym = dlSym;
    vfs.xDlClose = dlClose;
    vfs.xRandomness = randomness;
    vfs.xSleep = sleepFor;
    vfs.xCurrentTime = currentTime;
    vfs.xGetLastError = lastError;
    vfs.xCurrentTimeInt64 = currentTimeInt64;
    if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK)
        return nullptr;
    return &vfs;
}

} // namespace

const char *writeCoalescingVfsName()
{
    static sqlite3_vfs *const vfs = registerVfs();
    return vfs ? vfs->zName : nullptr;
}

} // namespace kelvane
