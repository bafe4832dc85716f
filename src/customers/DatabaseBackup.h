// Copies the customer database file to a backup chosen by the user.
#pragma once

#include "store/disk/ReplacingFile.h"

#include <filesystem>
#include <string>

namespace kelvane {

struct AppState;
class Host;

// "客户信息管理_" + the day, e.g. "客户信息管理_2026-12-15"; `day` is "YYYY-MM-DD".
std::string defaultBackupName(const std::string &day);

// The path with ".vorn" appended unless it already ends with it (letter case ignored).
std::filesystem::path withBackupExtension(const std::filesystem::path &path);

// Today's local date as "YYYY-MM-DD".
std::string todayText();

struct BackupResult {
    bool ok = false;
    std::string error; // the reason, shown after "数据库备份失败！"
};

// Copies data.vorn byte for byte onto `target`, replacing it. The connection is held and a read
// transaction open during the copy, so no write of this program or another can change the file
// meanwhile. A failed copy leaves an existing `target` as it was. `copied`, when given, hears the bytes
// copied so far and the file's size as the copy goes on.
BackupResult copyDatabaseTo(AppState &state, const std::filesystem::path &target,
                            const ReplacingFile::CopyProgress &copied = {});

// The whole command: the backup folder, the save dialog, the copy with the progress bar, and its message.
// `day` names the default file. True when a backup was written.
bool backupDatabase(AppState &state, Host &host, const std::string &day);

} // namespace kelvane
