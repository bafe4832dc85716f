/*
 * Keeps numbered copies of the database in the backup folder and puts the newest one back to undo
 * an import. snapshotBeforeChange checks the disk space and calls takeSnapshot, which copies
 * through copyDatabaseTo and then drops the oldest files. The file name is the only record of a
 * snapshot: takeSnapshot writes number, time and label into it and parseName reads them back, so
 * the two must change together. undoLastImport first saves the present data as a further snapshot,
 * then restores the earlier one, which makes the undo itself undoable.
 */
#include "customers/ImportSnapshots.h"

#include "customers/DatabaseBackup.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "store/FileIo.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace kelvane {

namespace {

constexpr const char *kPrefix = "自动快照_";
constexpr const char *kExtension = ".vorn";
// Room left for the journal and the work that follows the snapshot.
constexpr std::uintmax_t kSpareBytes = 64u << 20;

// Gives 15 characters of local time, such as 20261216-063415; timeOfStamp relies on these fixed
// positions.
std::string stampOf(std::chrono::system_clock::time_point when)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
#ifdef _WIN32
    // The two platforms take the same arguments in opposite order.
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// "20261216-063415" -> "2026-12-16 06:34:15"
std::string timeOfStamp(const std::string &stamp)
{
    // 8 digits, a dash and 6 digits. A stamp of another length is shown as it stands, so the
    // substr calls below cannot run past the end.
    if (stamp.size() != 15)
        return stamp;
    return stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + " " + stamp.substr(9, 2) + ":" +
           stamp.substr(11, 2) + ":" + stamp.substr(13, 2);
}

// Accepts only names of the form prefix, number, underscore, stamp, underscore, label, extension,
// so backups the user named otherwise are neither listed nor removed by keepNewest.
std::optional<Snapshot> parseName(const std::filesystem::path &file)
{
    const std::string name = FileIo::pathToUtf8(file.filename());
    const std::string prefix = kPrefix;
    const std::string extension = kExtension;
    if (name.size() <= prefix.size() + extension.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return std::nullopt;
    const std::string body = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
    // Only the first two underscores separate fields: in 000007_20261216-063415_a_b the label is
    // a_b. An empty number is refused.
    const std::size_t first = body.find('_');
    const std::size_t second = first == std::string::npos ? first : body.find('_', first + 1);
    if (second == std::string::npos || first == 0)
        return std::nullopt;
    const std::string sequence = body.substr(0, first);
    // At most nine digits, so the value fits an int and stoi cannot throw.
    if (!std::all_of(sequence.begin(), sequence.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        sequence.size() > 9)
        return std::nullopt;
    return Snapshot{file, std::stoi(sequence), timeOfStamp(body.substr(first + 1, second - first - 1)),
                    body.substr(second + 1)};
}

void keepNewest(const AppState &state)
{
    const std::vector<Snapshot> snapshots = listSnapshots(state);
    // Adding on the left avoids an unsigned subtraction that would wrap when there are fewer files
    // than the limit. With 12 files and a limit of 10, say, indexes 0 and 1 go, the lowest
    // numbers.
    for (std::size_t i = 0; i + kSnapshotsKept < snapshots.size(); ++i) {
        std::error_code ignored;
        std::filesystem::remove(snapshots[i].file, ignored);
    }
}

// Rounds up to the next full unit of 1048576 bytes: 1048576 gives 1 MB, 1048577 gives 2 MB.
std::string megabytes(std::uintmax_t bytes)
{
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

// Why no snapshot can be taken now, if the disk is too full for one.
std::optional<std::string> roomProblem(const AppState &state)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(state.paths.databaseFile(), error);
    // An unreadable size is not reported as a lack of room; the copy that follows finds out
    // whether the file can be read.
    if (error)
        return std::nullopt;
    std::filesystem::path folder = state.paths.backupFolder();
    // Before the first backup the folder does not exist, and its free space is then asked of the
    // program folder.
    if (!std::filesystem::is_directory(folder, error))
        folder = state.paths.programFolder;
    const std::filesystem::space_info space = std::filesystem::space(folder, error);
    if (error || snapshotFits(space.available, size))
        return std::nullopt;
    return "磁盘空间不足（需要约 " + megabytes(size + kSpareBytes) + "，只剩 " + megabytes(space.available) + "）";
}

} // namespace

std::vector<Snapshot> listSnapshots(const AppState &state)
{
    std::vector<Snapshot> snapshots;
    std::error_code error;
    // A folder that is missing or cannot be opened sets the error at once, and the list comes back
    // empty.
    for (std::filesystem::directory_iterator it(state.paths.backupFolder(), error), end; !error && it != end;
         it.increment(error)) {
        if (auto snapshot = parseName(it->path()); snapshot && it->is_regular_file(error))
            snapshots.push_back(std::move(*snapshot));
    }
    // Ordered by number and not by time, so setting the clock back does not change which snapshot
    // is the newest.
    std::sort(snapshots.begin(), snapshots.end(),
              [](const Snapshot &a, const Snapshot &b) { return a.sequence < b.sequence; });
    return snapshots;
}

bool snapshotFits(std::uintmax_t availableBytes, std::uintmax_t databaseBytes)
{
    // The first comparison keeps the unsigned subtraction from wrapping. A database of 100 MB
    // needs 164 MB free.
    return availableBytes >= databaseBytes && availableBytes - databaseBytes >= kSpareBytes;
}

// Returns the reason for a failure, or nullopt when the snapshot was written.
std::optional<std::string> takeSnapshot(AppState &state, const std::string &label,
                                        std::chrono::system_clock::time_point when)
{
    const std::filesystem::path folder = state.paths.backupFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return "无法创建文件夹：" + FileIo::pathToUtf8(folder);
    const std::vector<Snapshot> existing = listSnapshots(state);
    // One above the highest number present rather than the count of files, which would repeat
    // numbers once old snapshots are removed.
    const int sequence = existing.empty() ? 1 : existing.back().sequence + 1;
    char number[16];
    std::snprintf(number, sizeof number, "%06d", sequence);
    const std::string name = std::string(kPrefix) + number + "_" + stampOf(when) + "_" + label + kExtension;
    const BackupResult copied = copyDatabaseTo(state, folder / FileIo::pathFromUtf8(name));
    if (!copied.ok)
        return copied.error;
    // Runs only after a successful copy, so a failed one costs no older snapshot.
    keepNewest(state);
    return std::nullopt;
}

bool snapshotBeforeChange(AppState &state, Host &host, const std::string &label)
{
    std::optional<std::string> problem = roomProblem(state);
    if (!problem)
        problem = takeSnapshot(state, label, std::chrono::system_clock::now());
    if (!problem)
        return true;
    // True lets the change go ahead. The second button is the default and anything but Yes stops
    // it, so going on without a snapshot takes a deliberate choice.
    return host.message("无法在「" + label + "」之前保存数据库快照：" + *problem +
                            "。\r\n\r\n不保存快照继续吗？继续后将不能撤销这次操作。",
                        MessageStyle::YesNo | MessageStyle::IconWarning | MessageStyle::DefaultButton2,
                        kNoticeCaption) == MessageResult::Yes;
}

namespace {

// Puts the snapshot in place of the database file and opens it again. No fill and no other
// statement runs meanwhile; a failed copy leaves the database as it was.
std::optional<std::string> restore(AppState &state, const std::filesystem::path &snapshot)
{
    const std::filesystem::path file = state.paths.databaseFile();
    // Beside the database and so in the same folder, which lets the rename below replace the file
    // in one step instead of copying.
    std::filesystem::path partial = file;
    partial += ".restore";
    std::lock_guard fills(state.listFill.running);
    auto connection = state.database.lock();
    std::error_code error;
    // Copied while the database is still open, so a full disk is noticed before anything is closed
    // or replaced.
    std::filesystem::copy_file(snapshot, partial, std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        std::filesystem::remove(partial, error);
        return "无法写入文件：" + FileIo::pathToUtf8(partial);
    }
    // The connection must be closed before the rename, or it would go on using the replaced file;
    // Windows may also refuse to replace a file that is open.
    state.database.close();
    std::filesystem::rename(partial, file, error);
    if (error)
        std::filesystem::remove(partial, error);
    // Reset because what it held was gathered from the database that has just been closed.
    state.listFill.deduplication = {};
    // Opened again whether or not the rename worked, so that the program is not left without a
    // database.
    if (!state.database.open(file))
        return "数据库打开失败！";
    return error ? std::optional<std::string>("无法替换数据库文件：" + FileIo::pathToUtf8(file)) : std::nullopt;
}

} // namespace

std::string undoQuestionText(const Snapshot &last)
{
    return "确定要撤销「" + last.label + "」（" + last.time +
           "）吗？\r\n\r\n数据库将回到这次操作之前的样子；现在的数据会先另存为一个快照，撤销之后还可以再撤销回来。";
}

bool undoLastImport(AppState &state, Host &host)
{
    // Taken before the snapshots are listed and held to the end, so that no import starts between
    // the question and the restore.
    ImportRunningState::Hold running(state.importRunning);
    if (refuseWhileImporting(running, host))
        return false;
    const std::vector<Snapshot> snapshots = listSnapshots(state);
    if (snapshots.empty()) {
        host.notice("没有可以撤销的导入：还没有自动保存的数据库快照。");
        return false;
    }
    const Snapshot last = snapshots.back();
    if (!host.confirmDestructive(undoQuestionText(last)))
        return false;
    // The present data must be saved before restore replaces it; if that fails, the database has
    // not been touched.
    if (const auto problem = takeSnapshot(state, kUndoImportItem, std::chrono::system_clock::now())) {
        host.notice("撤销失败！\r\n无法保存现在的数据：" + *problem);
        return false;
    }
    if (const auto problem = restore(state, last.file)) {
        host.notice("撤销失败！\r\n" + *problem);
        // The connection may have been closed and opened again before the failure, so the list is
        // read afresh.
        host.requestListFill();
        return false;
    }
    // The restored snapshot is the database now; the undo's own snapshot is the way back.
    std::error_code ignored;
    // Example: snapshot 4 was taken before an import. The undo saves the present data as 5,
    // restores 4 and removes it, so 5 is now the newest, and a second undo brings the import back
    // from it. If 4 cannot be removed, 5 still sorts after it.
    std::filesystem::remove(last.file, ignored);
    host.notice("已撤销「" + last.label + "」（" + last.time + "）。");
    host.requestListFill();
    return true;
}

} // namespace kelvane
