// A host for tests: records what a user would see, answers questions and dialogs from a script.
#pragma once

#include "state/Host.h"

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvane::test {

struct ShownMessage {
    std::string text;
    std::string caption; // as shown: "信息：" when none was given
    int style = 0;
};

struct StatusText {
    int part = 0;
    std::string text;
};

class ScriptedHost : public Host {
public:
    MessageResult message(const std::string &text, int style, const std::string &caption) override;
    std::optional<std::filesystem::path> openFileDialog(const FileDialogRequest &request) override;
    std::optional<std::filesystem::path> saveFileDialog(const FileDialogRequest &request) override;
    void setClipboardText(const std::string &text) override;
    bool openWithShell(const std::string &target) override;
    void setStatusText(int part, const std::string &text) override;
    void setProgress(std::int64_t done, std::int64_t total) override;
    void requestListFill() override;

    // Script: answers given in order; a question without a scripted answer gets Yes,
    // a dialog without one is cancelled.
    void answerNext(MessageResult answer);
    void chooseNext(std::optional<std::filesystem::path> path);

    std::vector<ShownMessage> messages() const;
    std::vector<std::string> messageTexts() const;
    std::vector<StatusText> statusTexts() const;
    std::string lastStatus(int part) const;
    std::vector<std::string> clipboard() const;
    std::vector<std::string> openedTargets() const;
    std::vector<FileDialogRequest> dialogRequests() const;
    std::int64_t lastProgressTotal() const;
    // Every progress shown, as (done, total); (0, 0) hides the bar.
    std::vector<std::pair<std::int64_t, std::int64_t>> progressSteps() const;
    int listFillRequests() const;

private:
    mutable std::mutex mutex_;
    std::deque<MessageResult> answers_;
    std::deque<std::optional<std::filesystem::path>> paths_;
    std::vector<ShownMessage> messages_;
    std::vector<StatusText> status_;
    std::vector<std::string> clipboard_;
    std::vector<std::string> opened_;
    std::vector<FileDialogRequest> dialogs_;
    std::int64_t progressTotal_ = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress_;
    int listFills_ = 0;
};

} // namespace kelvane::test
