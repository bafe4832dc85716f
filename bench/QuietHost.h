// A host for benchmarks: shows nothing but messages (on standard error), answers no dialog.
#pragma once

#include "state/Host.h"

#include <iostream>

namespace kelvane {

// Stands in for the user interface so that timed code runs unattended: every call returns without
// waiting for input, and no state is kept between calls.
class QuietHost : public Host {
public:
    MessageResult message(const std::string &text, int, const std::string &) override
    {
        // Standard error keeps messages out of the result tables printed on standard output.
        std::cerr << "message: " << text << '\n';
        return MessageResult::Ok;
    }
    std::optional<std::filesystem::path> openFileDialog(const FileDialogRequest &) override { return {}; }
    std::optional<std::filesystem::path> saveFileDialog(const FileDialogRequest &) override { return {}; }
    void setClipboardText(const std::string &) override {}
    bool openWithShell(const std::string &) override { return false; }
    void setStatusText(int, const std::string &) override {}
    void setProgress(std::int64_t, std::int64_t) override {}
    // Requests are dropped, so a benchmark that needs a fill calls ListFill itself.
    void requestListFill() override {}
};

// Answers yes to going on without the undo record, should the question come.
class GoOnHost : public QuietHost {
public:
    MessageResult message(const std::string &, int, const std::string &) override { return MessageResult::Yes; }
};

} // namespace kelvane
