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

// A change of 10 MB asks for 2 * 10 + 32 = 52 MB; even a change of 0 bytes asks for the fixed 32
// MB.
std::uintmax_t roomNeeded(std::uintmax_t changeBytes)
{
    return 2 * changeBytes + kJournalRoom;
}

std::string megabytes(std::uintmax_t bytes)
{
    // Rounds up to whole megabytes, so a single byte shows as 1 MB and exactly 1048576 bytes also
    // as 1 MB.
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

std::optional<std::uintmax_t> freeDiskBytes(const AppState &state)
{
    // A function set in the state takes precedence over asking the file system. When the file
    // system cannot answer, the empty result makes recordBeforeChange skip the room check rather
    // than block the command.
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

// What the questions and the messages call the point: the command and when it ran.
std::string nameOf(const UndoPoint &point)
{
    return "「" + point.label + "」（" + point.time + "）";
}

// "撤销" or "重做".
const char *verbOf(UndoStep step)
{
    return step == UndoStep::Undo ? kUndoItem : kRedoItem;
}

std::string conflictsText(const UndoPoint &point, UndoStep step, const UndoResult &result)
{
    const std::string verb = verbOf(step);
    std::string text;
    if (result.conflicts > 0)
        text += nameOf(point) + "改动过的记录中，有 " + std::to_string(result.conflicts) + " 条" +
                (step == UndoStep::Undo ? "之后" : "在撤销之后") + "又被修改或删除了；" + verb + "会丢掉这些修改。";
    // A row added since took the id of one to be put back (SQLite gives a freed last id again).
    if (result.idsTaken > 0)
        text += nameOf(point) + "要放回的记录中，有 " + std::to_string(result.idsTaken) + " 条的编号已被" +
                (step == UndoStep::Undo ? "之后" : "撤销之后") + "新添加的客户或订单占用；" + verb +
                "会覆盖这些新记录。";
    return text;
}

std::string failureText(const UndoPoint &point, UndoStep step, const UndoResult &result,
                        const std::filesystem::path &log)
{
    const std::string verb = verbOf(step);
    const std::string unchanged = verb + "失败，数据没有任何改动：";
    switch (result.outcome) {
    case UndoResult::Outcome::Done:
        break;
    case UndoResult::Outcome::Changed:
        return unchanged + "撤销记录刚被其他程序改变了，请重新执行「" + verb + "」。";
    case UndoResult::Outcome::Conflicts:
        return unchanged + conflictsText(point, step, result);
    case UndoResult::Outcome::KeysTaken:
        return unchanged + nameOf(point) + "要放回的记录中，有 " + std::to_string(result.keysTaken) +
               " 条的淘宝账号或订单编号已被其他记录占用；" + verb + "会把它们存成两份。";
    case UndoResult::Outcome::Damaged:
        return unchanged + "撤销记录已损坏（" + FileIo::pathToUtf8(log) + "）。";
    case UndoResult::Outcome::Failed:
        return faultMessage(faultOrOther(result.fault));
    }
    return {};
}

// "12-03 14:20" of "2026-12-03 14:20:15", as the menu names a change.
std::string shortTime(const std::string &time)
{
    return time.size() == 19 ? time.substr(5, 11) : time;
}

// Why neither item can be used, or nothing when the records can be read.
std::optional<std::string> recordsUnusable(AppState &state)
{
    const UndoRecordStatus status = openUndoLog(state.database);
    if (status.fault != DatabaseFault::None)
        return "无法读取撤销记录（" + FileIo::pathToUtf8(undoLogFile(state.database)) + "）：" +
               faultMessage(status.fault);
    if (status.newerFormat != 0)
        return std::string(kNewerRecordText) + "请用较新版本的程序撤销。";
    if (!undoKnowsWhoseChanges(state.database))
        return std::string(kUndoNeedsOwnerText);
    return std::nullopt;
}

std::string nothingText(AppState &state, UndoStep step)
{
    const bool perLogin = undoIsPerLogin(state.database);
    if (step == UndoStep::Undo)
        return std::string(kNothingToUndoText) + (perLogin ? "每个客服只能撤销自己的操作。" : "");
    return std::string(kNothingToRedoText) + (perLogin ? "每个客服只能重做自己撤销的操作。" : "");
}

// "撤销" or "重做": asks, then takes back or puts back the point the step takes, and refills the list.
bool revertStep(AppState &state, Host &host, UndoStep step)
{
    ImportRunningState::Hold running(state.importRunning);
    if (refuseWhileImporting(running, host))
        return false;
    if (const auto unusable = recordsUnusable(state)) {
        host.notice(*unusable);
        return false;
    }
    const std::vector<UndoPoint> points = listUndoPoints(state.database);
    const std::optional<UndoPoint> target = step == UndoStep::Undo ? undoTarget(points) : redoTarget(points);
    if (!target) {
        host.notice(nothingText(state, step));
        return false;
    }
    if (!host.confirmDestructive(step == UndoStep::Undo ? undoQuestionText(*target) : redoQuestionText(*target)))
        return false;
    // Taking back a change over a whole large register takes about as long as the change did.
    const std::string verb = verbOf(step);
    host.setStatusText(1, "正在" + verb + nameOf(*target) + "，请稍候……");
    const UndoResult result = revertUndoPoint(state.database, target->id, step, now());
    // The list is filled while the message is read, which also replaces the text shown while the undo ran;
    // after a failure nothing changed, and the fill puts the list's own texts back.
    host.requestListFill();
    if (result.outcome != UndoResult::Outcome::Done) {
        host.notice(failureText(*target, step, result, undoLogFile(state.database)));
        return false;
    }
    host.notice("已" + verb + nameOf(*target) + "。");
    return true;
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
    // Without a file size the share counts as 0, which leaves only the fixed reserve of roomNeeded
    // to be checked.
    if (error)
        return 0;
    Statement count(state.database, "SELECT count(*) FROM main_vexa");
    const std::int64_t stored = count.step() == Statement::Step::Row ? count.integer(0) : 0;
    // Dividing first keeps the product small at the price of rounding down: 10,000,000 bytes with
    // 3,000 stored customers give 3,333 each, so 200 customers count as 666,600. The minimum of 1
    // avoids a division by zero when the table is empty or the count fails.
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
    return "确定要撤销" + nameOf(point) + "吗？\r\n\r\n数据将回到这次操作之前的样子；撤销之后还可以用「重做」恢复。";
}

std::string redoQuestionText(const UndoPoint &point)
{
    return "确定要重做" + nameOf(point) + "吗？\r\n\r\n这次操作的改动将重新生效；之后还可以再撤销。";
}

UndoOffer currentUndoOffer(AppState &state)
{
    UndoOffer offer;
    offer.undo.text = kUndoItem;
    offer.redo.text = kRedoItem;
    if (const auto unusable = recordsUnusable(state)) {
        offer.undo.reason = offer.redo.reason = *unusable;
        return offer;
    }
    const std::vector<UndoPoint> points = listUndoPoints(state.database);
    const std::pair<UndoMenuItem *, std::optional<UndoPoint>> items[] = {{&offer.undo, undoTarget(points)},
                                                                         {&offer.redo, redoTarget(points)}};
    for (const auto &[item, target] : items) {
        const UndoStep step = item == &offer.undo ? UndoStep::Undo : UndoStep::Redo;
        if (!target) {
            item->reason = nothingText(state, step);
            continue;
        }
        item->enabled = true;
        item->text = std::string(verbOf(step)) + "：" + target->label + "（" + shortTime(target->time) + "）";
    }
    return offer;
}

bool undoLastChange(AppState &state, Host &host)
{
    return revertStep(state, host, UndoStep::Undo);
}

bool redoLastUndo(AppState &state, Host &host)
{
    return revertStep(state, host, UndoStep::Redo);
}

} // namespace kelvane
