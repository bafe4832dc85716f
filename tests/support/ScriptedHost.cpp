/*
 * Stands in for the user and the window: each call is recorded, and questions and dialogs are
 * answered at once from two queues the test fills beforehand. One mutex guards the queues and the
 * records, so worker threads may call the host while the test reads. The readers return copies,
 * which later calls do not change. Calls that would wait for a user first check that their thread
 * holds no database connection.
 */
#include "support/ScriptedHost.h"

#include "store/CustomerDatabase.h"

#include <gtest/gtest.h>

namespace kelvane::test {

namespace {

// A call that waits for the user must not come from a thread holding the database: in the program the
// UI thread that would answer may be waiting for the database itself.
void checkMayBlock(const char *call)
{
    // The failure is not fatal: the call still goes on and gets its answer.
    if (ConnectionMutex::anyHeldByThisThread())
        ADD_FAILURE() << call << " while this thread holds the database connection";
}

} // namespace

MessageResult ScriptedHost::message(const std::string &text, int style, const std::string &caption)
{
    checkMayBlock("message");
    std::lock_guard guard(mutex_);
    messages_.push_back({text, effectiveCaption(caption), style});
    const int buttons = style & MessageStyle::ButtonMask;
    // A message with only an Ok button takes nothing from the queue, so scripted answers go to
    // real questions alone.
    if (buttons == MessageStyle::Ok)
        return MessageResult::Ok;
    if (!answers_.empty()) {
        const MessageResult answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    // An OkCancel box has no Yes, so its unscripted answer is Ok.
    return buttons == MessageStyle::OkCancel ? MessageResult::Ok : MessageResult::Yes;
}

std::optional<std::filesystem::path> ScriptedHost::openFileDialog(const FileDialogRequest &request)
{
    checkMayBlock("file dialog");
    std::lock_guard guard(mutex_);
    dialogs_.push_back(request);
    // A queued nullopt cancels too, which lets a script cancel one dialog and still choose a path
    // for the next.
    if (paths_.empty())
        return std::nullopt;
    auto path = paths_.front();
    paths_.pop_front();
    return path;
}

std::optional<std::filesystem::path> ScriptedHost::saveFileDialog(const FileDialogRequest &request)
{
    // Open and save dialogs share one queue and one record, in the order they are shown. The mutex
    // is taken in openFileDialog; locking it here as well would deadlock, as std::mutex is not
    // recursive.
    return openFileDialog(request);
}

void ScriptedHost::setClipboardText(const std::string &text)
{
    std::lock_guard guard(mutex_);
    clipboard_.push_back(text);
}

bool ScriptedHost::openWithShell(const std::string &target)
{
    checkMayBlock("shell open");
    std::lock_guard guard(mutex_);
    opened_.push_back(target);
    // Nothing is launched; the caller is told that it worked.
    return true;
}

void ScriptedHost::setStatusText(int part, const std::string &text)
{
    std::lock_guard guard(mutex_);
    status_.push_back({part, text});
}

void ScriptedHost::setProgress(std::int64_t done, std::int64_t total)
{
    std::lock_guard guard(mutex_);
    progressTotal_ = total;
    progress_.emplace_back(done, total);
}

void ScriptedHost::requestListFill()
{
    std::lock_guard guard(mutex_);
    ++listFills_;
}

int ScriptedHost::listFillRequests() const
{
    std::lock_guard guard(mutex_);
    return listFills_;
}

void ScriptedHost::answerNext(MessageResult answer)
{
    std::lock_guard guard(mutex_);
    answers_.push_back(answer);
}

void ScriptedHost::chooseNext(std::optional<std::filesystem::path> path)
{
    std::lock_guard guard(mutex_);
    paths_.push_back(std::move(path));
}

std::vector<ShownMessage> ScriptedHost::messages() const
{
    std::lock_guard guard(mutex_);
    return messages_;
}

std::vector<std::string> ScriptedHost::messageTexts() const
{
    std::lock_guard guard(mutex_);
    std::vector<std::string> texts;
    for (const auto &shown : messages_)
        texts.push_back(shown.text);
    return texts;
}

std::vector<StatusText> ScriptedHost::statusTexts() const
{
    std::lock_guard guard(mutex_);
    return status_;
}

std::string ScriptedHost::lastStatus(int part) const
{
    std::lock_guard guard(mutex_);
    // Searches from the newest entry: after (0, "a"), (1, "b"), (0, "c"), part 0 gives "c". A part
    // never set gives an empty string, just like one set to empty.
    for (auto it = status_.rbegin(); it != status_.rend(); ++it) {
        if (it->part == part)
            return it->text;
    }
    return {};
}

std::vector<std::string> ScriptedHost::clipboard() const
{
    std::lock_guard guard(mutex_);
    return clipboard_;
}

std::vector<std::string> ScriptedHost::openedTargets() const
{
    std::lock_guard guard(mutex_);
    return opened_;
}

std::vector<FileDialogRequest> ScriptedHost::dialogRequests() const
{
    std::lock_guard guard(mutex_);
    return dialogs_;
}

// Gives the total of the latest setProgress, so 0 both before the first call and after the bar is
// hidden.
std::int64_t ScriptedHost::lastProgressTotal() const
{
    std::lock_guard guard(mutex_);
    return progressTotal_;
}

std::vector<std::pair<std::int64_t, std::int64_t>> ScriptedHost::progressSteps() const
{
    std::lock_guard guard(mutex_);
    return progress_;
}

} // namespace kelvane::test
