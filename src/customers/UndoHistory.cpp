#include "customers/UndoHistory.h"

#include "state/AppState.h"
#include "state/Host.h"
#include "store/Statement.h"
#include "store/disk/FileIo.h"
#include "text/LocalTime.h"

#include <algorithm>
#include <chrono>

namespace kelvane {

namespace {

// The record of a change holds about the bytes the change stores (text that grows a little from GBK to
// UTF-8, the old values of rows it updates), and the rows themselves take as much again: twice the change,
// with room for the journals of both files.
constexpr std::uintmax_t kJournalRoom = 32u << 20;

std::uintmax_t roomNeeded(std::uintmax_t changeBytes)
{
    return 2 * changeBytes + kJournalRoom;
}

std::string megabytes(std::uintmax_t bytes)
{
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

std::optional<std::uintmax_t> freeDiskBytes(const AppState &state)
{
    if (state.freeDiskBytes)
        return state.freeDiskBytes();
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(state.paths.dataFolder(), error);
    if (error)
        return std::nullopt;
    return space.available;
}

std::string now()
{
    return localTimeText(std::chrono::system_clock::now());
}

// What the question and the messages call the point: the command, or the undo that took it back.
std::string nameOf(const UndoPoint &point)
{
    if (point.undoneTime.empty())
        return "「" + point.label + "」（" + point.time + "）";
    return "「" + std::string(kUndoImportItem) + "」（" + point.undoneTime + "）";
}

std::string failureText(const UndoPoint &point, const UndoResult &result, const std::filesystem::path &log)
{
    const std::string unchanged = "撤销失败，数据没有任何改动：";
    switch (result.outcome) {
    case UndoResult::Outcome::Done:
        break;
    case UndoResult::Outcome::Changed:
        return unchanged + "撤销记录刚被其他程序改变了，请重新执行「" + kUndoImportItem + "」。";
    case UndoResult::Outcome::Conflicts:
        return unchanged + nameOf(point) + "改动过的记录中，有 " + std::to_string(result.conflicts) +
               " 条之后又被修改或删除了；撤销会丢掉这些修改。";
    case UndoResult::Outcome::Damaged:
        return unchanged + "撤销记录已损坏（" + FileIo::pathToUtf8(log) + "）。";
    case UndoResult::Outcome::Failed:
        return faultMessage(faultOrOther(result.fault));
    }
    return {};
}

constexpr const char *kNoRoomText = "磁盘空间不足，无法保存这次操作的撤销记录";
constexpr const char *kNothingChangedText = "数据没有任何改动，请腾出磁盘空间后重试。";

} // namespace

std::optional<std::string> recordRoomProblem(std::uintmax_t availableBytes, std::uintmax_t changeBytes)
{
    const std::uintmax_t needed = roomNeeded(changeBytes);
    if (availableBytes >= needed)
        return std::nullopt;
    return std::string(kNoRoomText) + "（需要约 " + megabytes(needed) + "，只剩 " + megabytes(availableBytes) + "）。" +
           kNothingChangedText;
}

std::uintmax_t customersShare(AppState &state, std::size_t customers)
{
    std::error_code error;
    const std::uintmax_t fileBytes = std::filesystem::file_size(state.paths.databaseFile(), error);
    if (error)
        return 0;
    Statement count(state.database, "SELECT count(*) FROM main_vexa");
    const std::int64_t stored = count.step() == Statement::Step::Row ? count.integer(0) : 0;
    return fileBytes / static_cast<std::uintmax_t>(std::max<std::int64_t>(stored, 1)) * customers;
}

std::optional<ChangeRecord> recordBeforeChange(AppState &state, Host &host, const std::string &label,
                                               std::uintmax_t changeBytes, ChangeRecord::Change change)
{
    const UndoRecordStatus status = openUndoLog(state.database);
    // The records are written with the change, in the same database: what refuses them would refuse the change.
    if (status.fault == DatabaseFault::DiskFull) {
        host.notice(std::string(kNoRoomText) + "。" + kNothingChangedText);
        return std::nullopt;
    }
    if (status.fault == DatabaseFault::Busy) {
        host.notice(faultMessage(status.fault));
        return std::nullopt;
    }
    if (status.fault != DatabaseFault::None) {
        host.notice("无法写入撤销记录（" + FileIo::pathToUtf8(undoLogFile(state.database)) + "）：" +
                    faultMessage(status.fault) + "\r\n「" + label + "」没有开始，数据没有任何改动。");
        return std::nullopt;
    }
    if (status.newerFormat != 0) {
        if (!host.confirmDestructive(std::string(kNewerRecordText) + "\r\n\r\n不记录改动，继续「" + label +
                                     "」吗？继续后将不能撤销这次操作。"))
            return std::nullopt;
        return ChangeRecord();
    }
    // Records kept on this machine need room on its disk; a server keeps them itself.
    const auto available = undoLogFile(state.database).empty() ? std::nullopt : freeDiskBytes(state);
    if (available) {
        if (const auto problem = recordRoomProblem(*available, changeBytes)) {
            host.notice(*problem);
            return std::nullopt;
        }
    }
    return ChangeRecord(label, now(), change);
}

std::string undoQuestionText(const UndoPoint &point)
{
    if (point.undoneTime.empty())
        return "确定要撤销" + nameOf(point) + "吗？\r\n\r\n数据将回到这次操作之前的样子；撤销之后还可以再撤销回来。";
    return "确定要撤销" + nameOf(point) + "吗？\r\n\r\n「" + point.label + "」（" + point.time +
           "）的改动将重新生效；之后还可以再撤销。";
}

bool undoLastImport(AppState &state, Host &host)
{
    ImportRunningState::Hold running(state.importRunning);
    if (refuseWhileImporting(running, host))
        return false;
    const UndoRecordStatus status = openUndoLog(state.database);
    if (status.fault != DatabaseFault::None) {
        host.notice("无法读取撤销记录（" + FileIo::pathToUtf8(undoLogFile(state.database)) + "）：" +
                    faultMessage(status.fault));
        return false;
    }
    if (status.newerFormat != 0) {
        host.notice(std::string(kNewerRecordText) + "请用较新版本的程序撤销。");
        return false;
    }
    if (!undoKnowsWhoseChanges(state.database)) {
        host.notice(kUndoNeedsOwnerText);
        return false;
    }
    const std::vector<UndoPoint> points = listUndoPoints(state.database);
    if (points.empty()) {
        host.notice(std::string("没有可以撤销的操作：导入或批量修改之后才能撤销。") +
                    (undoIsPerLogin(state.database) ? "每个客服只能撤销自己的操作。" : ""));
        return false;
    }
    const UndoPoint &last = points.back();
    if (!host.confirmDestructive(undoQuestionText(last)))
        return false;
    // Taking back a change over a whole large register takes about as long as the change did.
    host.setStatusText(1, "正在撤销" + nameOf(last) + "，请稍候……");
    const UndoResult result = revertNewestUndoPoint(state.database, last.id, now());
    // The list is filled while the message is read, which also replaces the text shown while the undo ran;
    // after a failure nothing changed, and the fill puts the list's own texts back.
    host.requestListFill();
    if (result.outcome != UndoResult::Outcome::Done) {
        host.notice(failureText(last, result, undoLogFile(state.database)));
        return false;
    }
    host.notice("已撤销" + nameOf(last) + "。");
    return true;
}

} // namespace kelvane
