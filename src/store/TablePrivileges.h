// What the login may do to the customers and their orders. On the file everything; on a server what the
// login was granted, so that a command it may not run is refused with a clear text (and the GUI offers it
// greyed) instead of meeting the server's refusal halfway.
#pragma once

#include "store/backend/DatabaseBackend.h"

namespace kelvane {

class CustomerDatabase;

// Everything allowed when the server cannot be asked: its own refusal then says why.
TablePrivileges tablePrivileges(CustomerDatabase &db);

inline constexpr const char *kNoAddRightText = "没有添加客户的权限。";
inline constexpr const char *kNoChangeRightText = "没有修改客户的权限。";
inline constexpr const char *kNoDeleteRightText = "没有删除客户的权限。";
inline constexpr const char *kNoImportRightText = "没有导入数据的权限。";

} // namespace kelvane
