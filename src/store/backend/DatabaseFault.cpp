/*
 * Maps a database fault to the Chinese sentence shown to the user, with a narrower choice of
 * causes for failed reads.
 */
#include "store/backend/DatabaseFault.h"

namespace kelvane {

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
    case DatabaseFault::Cancelled:
        return "数据库服务器取消了这次操作（超过了服务器的时限 statement_timeout，或被管理员取消）！已保存的数据完好，"
               "请稍后重试；常常超时的话，请数据库管理员放宽时限。";
    // Leaves the switch for the general write message below it. There is no default label, so a
    // compiler can warn when a new fault has no case of its own.
    case DatabaseFault::Other:
        break;
    }
    return "数据库写入失败！";
}

std::string readFailureMessage(DatabaseFault fault)
{
    switch (fault) {
    case DatabaseFault::ConnectionLost:
    case DatabaseFault::Cancelled:
        return faultMessage(fault);
    // None ends here too: faultMessage() would give an empty text for it, and a failed read would
    // then tell the user nothing.
    default:
        return "记录集没打开！";
    }
}

} // namespace kelvane
