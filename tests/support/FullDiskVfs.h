// A full disk for tests: while it lives, new connections open through a VFS over the default one whose
// files stop growing once the database file has grown by a given number of bytes. A write that would
// grow any file after that fails as SQLite's own VFS fails on a full disk (SQLITE_FULL); writes within a
// file's present size still succeed, as they do on a real disk.
#pragma once

#include "support/WrappingVfs.h"

#include <cstdint>

namespace kelvane::test {

class FullDiskVfs : public WrappingVfs {
public:
    // `freeBytes`: how far the database files may still grow; negative for no limit.
    explicit FullDiskVfs(std::int64_t freeBytes);

    void setFreeBytes(std::int64_t freeBytes);
    // How many writes were refused so far.
    int refusedWrites() const { return refused_; }

    int beforeChange(Change change, bool databaseFile, sqlite3_int64 growth) override;

private:
    bool mayGrow(bool databaseFile, std::int64_t growth);

    std::int64_t free_ = -1;
    bool full_ = false;
    int refused_ = 0;
};

} // namespace kelvane::test
