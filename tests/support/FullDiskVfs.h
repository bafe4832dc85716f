// A full disk for tests: while it lives, new connections open through a VFS over the default one whose
// files stop growing once the database file has grown by a given number of bytes. A write that would
// grow any file after that fails as SQLite's own VFS fails on a full disk (SQLITE_FULL); writes within a
// file's present size still succeed, as they do on a real disk.
#pragma once

#include <sqlite3.h>

#include <cstdint>

namespace kelvane::test {

class FullDiskVfs {
public:
    // `freeBytes`: how far the database files may still grow; negative for no limit.
    explicit FullDiskVfs(std::int64_t freeBytes);
    ~FullDiskVfs();
    FullDiskVfs(const FullDiskVfs &) = delete;
    FullDiskVfs &operator=(const FullDiskVfs &) = delete;

    void setFreeBytes(std::int64_t freeBytes);
    // How many writes were refused so far.
    int refusedWrites() const { return refused_; }

    // For the VFS's own functions.
    bool mayGrow(bool databaseFile, std::int64_t growth);
    sqlite3_vfs *realVfs() const { return previous_; }

private:
    sqlite3_vfs vfs_{};
    sqlite3_vfs *previous_ = nullptr;
    std::int64_t free_ = -1;
    bool full_ = false;
    int refused_ = 0;
};

} // namespace kelvane::test
