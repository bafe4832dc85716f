// Automatic snapshots of the database before each import and bulk delete, and the undo of the last one.
// A snapshot is a consistent copy (copyDatabaseTo) in the backup folder; its file name holds all there
// is to know of it: "自动快照_<sequence>_<YYYYMMDD-HHMMSS>_<what followed>.vorn". The user's own backups
// in that folder are never touched.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {

struct AppState;
class Host;

inline constexpr int kSnapshotsKept = 3;
inline constexpr const char *kUndoImportItem = "撤销上次导入";

struct Snapshot {
    std::filesystem::path file;
    int sequence = 0;
    std::string time;  // "2026-12-16 06:34:15"
    std::string label; // what followed it: "导入订单报表", "删除客户", "撤销上次导入" ...
};

// The automatic snapshots in the backup folder, oldest first.
std::vector<Snapshot> listSnapshots(const AppState &state);

// Copies the database to a new snapshot named for `label` and `when`, then keeps only the newest
// kSnapshotsKept. Gives the reason when it could not.
std::optional<std::string> takeSnapshot(AppState &state, const std::string &label,
                                        std::chrono::system_clock::time_point when);

// True when a copy of `databaseBytes` fits into `availableBytes` with room to spare for the work after it.
bool snapshotFits(std::uintmax_t availableBytes, std::uintmax_t databaseBytes);

// Before an import or a bulk delete: takes the snapshot; when the disk is too full or the copy
// fails, asks whether to go on without one. False when the user says no (nothing is to change).
bool snapshotBeforeChange(AppState &state, Host &host, const std::string &label);

// The question "撤销上次导入" asks before it puts `last` back.
std::string undoQuestionText(const Snapshot &last);

// "撤销上次导入": asks, naming what the newest snapshot was taken before and when, keeps the current
// file as one more snapshot, puts the snapshot in place of the database, reopens it and refills the
// list. True when the database was restored.
bool undoLastImport(AppState &state, Host &host);

} // namespace kelvane
