#include "store/backend/DatabaseFault.h"

#include <sqlite3.h>

#include <string_view>

namespace kelvane {

DatabaseFault faultOfCode(int extendedCode)
{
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

DatabaseFault faultOfServerState(const std::string &state)
{
    if (state.empty())
        return DatabaseFault::ConnectionLost;
    const std::string_view kind = std::string_view(state).substr(0, 2);
    if (kind == "08" || kind == "57")
        return DatabaseFault::ConnectionLost; // connection exceptions; the server shutting down
    if (state == "42501" || state == "25006")
        return DatabaseFault::NoPermission; // no privilege; a read-only transaction or server
    if (state == "53100")
        return DatabaseFault::ServerFull;
    if (state == "55P03" || state == "40P01" || state == "40001")
        return DatabaseFault::Busy; // a lock not granted in time; a deadlock; a serialisation failure
    if (state == "58030")
        return DatabaseFault::InputOutput;
    if (state == "XX001" || state == "XX002")
        return DatabaseFault::Damaged;
    return DatabaseFault::Other;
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
    case DatabaseFault::ConnectionLost:
        return "与数据库服务器的连接已断开！已保存的数据完好，请检查网络和服务器后重试。";
    case DatabaseFault::NoPermission:
        return "数据库服务器拒绝写入：当前登录没有修改数据的权限（或服务器只允许读取）！请联系数据库管理员。";
    case DatabaseFault::ServerFull:
        return "数据库服务器的磁盘空间不足，无法写入！已保存的数据完好，请联系数据库管理员腾出空间后重试。";
    case DatabaseFault::Other:
        break;
    }
    return "数据库写入失败！";
}

} // namespace kelvane
