// A VFS for tests that stands over SQLite's default one while it lives: new connections open through it,
// and it hands every call on to the default VFS, letting a test see or refuse what is written first.
#pragma once

#include <sqlite3.h>

namespace kelvane::test {

class WrappingVfs {
public:
    // Made the default VFS of new connections until it is destroyed.
    explicit WrappingVfs(const char *name);
    virtual ~WrappingVfs();
    WrappingVfs(const WrappingVfs &) = delete;
    WrappingVfs &operator=(const WrappingVfs &) = delete;

    // Before each change to a file (a write, a truncation, a sync, a removal): SQLITE_OK lets it go on,
    // another code makes it fail with that code. `growth` is how many bytes a write adds to the file,
    // `databaseFile` whether the file is a database rather than a journal.
    enum class Change { Write, Truncate, Sync, Delete };
    virtual int beforeChange(Change change, bool databaseFile, sqlite3_int64 growth) = 0;

    sqlite3_vfs *realVfs() const { return previous_; }

private:
    sqlite3_vfs vfs_{};
    sqlite3_vfs *previous_ = nullptr;
};

} // namespace kelvane::test
