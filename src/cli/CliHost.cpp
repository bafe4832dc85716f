/*
 * Answers for a user who is not there: questions and file dialogs get answers stored beforehand,
 * and status and clipboard texts are kept to be read back. A command must therefore set its
 * answers before it starts the work that asks. One mutex covers all the stored values, so calls
 * may come from several threads.
 */
#include "cli/CliHost.h"

#include "cli/TerminalText.h"

#include <iostream>

namespace kelvane {

MessageResult CliHost::message(const std::string &text, int style, const std::string &)
{
    // Held during the output too, so that a question and its answer stay together when two threads
    // report at once.
    std::lock_guard guard(mutex_);
    ++messages_;
    std::cerr << terminalMessage(text) << '\n';
    // Nobody is there to answer: the answer given is said, so that no question passes unnoticed.
    switch (style & MessageStyle::ButtonMask) {
    case MessageStyle::YesNo:
    // With questionAnswer_ false this gives No, never Cancel.
    case MessageStyle::YesNoCancel:
        std::cerr << (questionAnswer_ ? "（命令行自动回答：是）\n" : "（命令行自动回答：否）\n");
        return questionAnswer_ ? MessageResult::Yes : MessageResult::No;
    case MessageStyle::OkCancel:
        std::cerr << (questionAnswer_ ? "（命令行自动回答：确定）\n" : "（命令行自动回答：取消）\n");
        return questionAnswer_ ? MessageResult::Ok : MessageResult::Cancel;
    default:
        // Other button sets count as confirmed whatever questionAnswer_ holds, and no answer is
        // printed.
        return MessageResult::Ok;
    }
}

std::optional<std::filesystem::path> CliHost::openFileDialog(const FileDialogRequest &)
{
    std::lock_guard guard(mutex_);
    // Empty until setDialogAnswer has been called; reading the answer does not use it up.
    return dialogAnswer_;
}

std::optional<std::filesystem::path> CliHost::saveFileDialog(const FileDialogRequest &)
{
    std::lock_guard guard(mutex_);
    return dialogAnswer_;
}

void CliHost::setClipboardText(const std::string &text)
{
    std::lock_guard guard(mutex_);
    clipboard_ = text;
}

bool CliHost::openWithShell(const std::string &target)
{
    std::lock_guard guard(mutex_);
    // The target is printed to standard output instead of being opened, and the caller is told it
    // worked.
    std::cout << terminalLine(target) << '\n';
    return true;
}

void CliHost::setStatusText(int part, const std::string &text)
{
    std::lock_guard guard(mutex_);
    // status_ has two elements; a text for any other part is dropped.
    if (part == 0 || part == 1)
        status_[part] = text;
}

void CliHost::setProgress(std::int64_t, std::int64_t) {}

// A command that prints the list runs its fill itself; others have no list to refresh.
void CliHost::requestListFill() {}

void CliHost::setDialogAnswer(const std::filesystem::path &path)
{
    std::lock_guard guard(mutex_);
    dialogAnswer_ = path;
}

void CliHost::setQuestionAnswer(bool yes)
{
    std::lock_guard guard(mutex_);
    questionAnswer_ = yes;
}

std::string CliHost::statusText(int part) const
{
    std::lock_guard guard(mutex_);
    // Any part but 0 and 1 reads as an empty text, matching what setStatusText ignores.
    return (part == 0 || part == 1) ? status_[part] : std::string();
}

int CliHost::messageCount() const
{
    std::lock_guard guard(mutex_);
    return messages_;
}

std::string CliHost::clipboardText() const
{
    std::lock_guard guard(mutex_);
    // The copy is made while the lock is still held, so a later change cannot reach the caller's
    // text.
    return clipboard_;
}

} // namespace kelvane
