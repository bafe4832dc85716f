/*
 * Sorts SQLite's result codes into the program's few kinds of fault.
 */
#include "store/sqlite/FileFault.h"

#include <sqlite3.h>

namespace kelvane {

DatabaseFault faultOfCode(int extendedCode)
{
    // The low byte is the primary code: SQLITE_IOERR_READ is 266 (0x10A), which gives 10,
    // SQLITE_IOERR. Unmasked, extended codes would end in Other.
    switch (extendedCode & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return DatabaseFault::None;
    case SQLITE_FULL:
        return DatabaseFault::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return DatabaseFault::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DatabaseFault::Busy;
    case SQLITE_IOERR:
        return DatabaseFault::InputOutput;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return DatabaseFault::Damaged;
    default:
        return DatabaseFault::Other;
    }
}

} // namespace kelvane
