/*
 * Refuses writes that would grow a file once the space is used up. Only growth of database files
 * spends free_, but once full_ is set the growth of other files is refused too, until setFreeBytes
 * clears it.
 */
#include "support/FullDiskVfs.h"

namespace kelvane::test {

FullDiskVfs::FullDiskVfs(std::int64_t freeBytes) : WrappingVfs("kelvane-test-full-disk"), free_(freeBytes) {}

void FullDiskVfs::setFreeBytes(std::int64_t freeBytes)
{
    free_ = freeBytes;
    full_ = false;
}

int FullDiskVfs::beforeChange(Change change, bool databaseFile, sqlite3_int64 growth)
{
    if (change != Change::Write || growth == 0 || mayGrow(databaseFile, growth))
        return SQLITE_OK;
    return SQLITE_FULL;
}

bool FullDiskVfs::mayGrow(bool databaseFile, std::int64_t growth)
{
    if (free_ < 0)
        return true;
    if (!full_ && databaseFile) {
        // With 100 free, growth by 60 leaves 40; another 60 sets full_, and from then on even
        // growth by 1 is refused.
        if (growth <= free_) {
            free_ -= growth;
            return true;
        }
        full_ = true;
    }
    if (!full_)
        return true;
    ++refused_;
    return false;
}

} // namespace kelvane::test
