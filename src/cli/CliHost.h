// The host of the command line: messages go to standard error, status texts are kept
// so that a command can print the ones it ends with, dialogs answer with the given files.
#pragma once

#include "state/Host.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {

class CliHost : public Host {
public:
    MessageResult message(const std::string &text, int style, const std::string &caption) override;
    std::optional<std::filesystem::path> openFileDialog(const FileDialogRequest &request) override;
    std::optional<std::filesystem::path> saveFileDialog(const FileDialogRequest &request) override;
    void setClipboardText(const std::string &text) override;
    bool openWithShell(const std::string &target) override;
    void setStatusText(int part, const std::string &text) override;
    void setProgress(std::int64_t done, std::int64_t total) override;
    void requestListFill() override;

    // The file every following open or save dialog answers with.
    void setDialogAnswer(const std::filesystem::path &path);
    // The answer to questions (yes unless told otherwise), said on standard error after each question.
    void setQuestionAnswer(bool yes);

    std::string statusText(int part) const;
    int messageCount() const;
    std::string clipboardText() const;

private:
    mutable std::mutex mutex_;
    std::optional<std::filesystem::path> dialogAnswer_;
    bool questionAnswer_ = true;
    std::string status_[2];
    std::string clipboard_;
    int messages_ = 0;
};

} // namespace kelvane
