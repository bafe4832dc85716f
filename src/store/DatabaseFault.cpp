/*
 * Sorts SQLite result codes into the few faults the program tells apart, and gives each fault its
 * message for the user.
 */
#include "store/DatabaseFault.h"

#include <sqlite3.h>

namespace kelvane {

DatabaseFault faultOfCode(int extendedCode)
{
    // The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE is 778, and 778 &
    // 0xFF is 10, SQLITE_IOERR.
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

std::string faultMessage(DatabaseFault fault)
{
    switch (fault) {
    case DatabaseFault::None:
        return {};
    case DatabaseFault::DiskFull:
        return "磁盘空间不足，数据库无法写入！已保存的数据完好，请腾出磁盘空间后重试。";
    case DatabaseFault::ReadOnly:
        return "数据库是只读的，无法写入！请检查数据库文件及其文件夹是否允许写入。";
    case DatabaseFault::Busy:
        return "数据库正被其他程序使用，请关闭其他程序后重试！";
    case DatabaseFault::InputOutput:
        return "读写数据库文件时出错（磁盘或文件系统故障）！请检查磁盘后重试。";
    case DatabaseFault::Damaged:
        return "数据库文件已损坏！请从备份中恢复。";
    // Leaves the switch for the general message below, which also serves a value outside the enum.
    case DatabaseFault::Other:
        break;
    }
    return "数据库写入失败！";
}

} // namespace kelvane
