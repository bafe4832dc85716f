// A scripted host for window tests that still fills the window's list and shows its status texts:
// questions and dialogs are answered from the script and recorded, list fills and status texts also reach
// the window's own host.
#pragma once

#include "app/MainWindow.h"
#include "app/QtHost.h"
#include "support/ScriptedHost.h"

namespace kelvane::test {

class WindowTestHost : public ScriptedHost {
public:
    // Call once the window exists: MainWindow window(state, &host); host.attach(window);
    void attach(MainWindow &window) { window_ = &window; }

    void setStatusText(int part, const std::string &text) override
    {
        ScriptedHost::setStatusText(part, text);
        if (window_)
            window_->qtHost().setStatusText(part, text);
    }
    void setProgress(std::int64_t done, std::int64_t total) override
    {
        ScriptedHost::setProgress(done, total);
        if (window_)
            window_->qtHost().setProgress(done, total);
    }
    void requestListFill() override
    {
        ScriptedHost::requestListFill();
        if (window_)
            window_->qtHost().requestListFill();
    }

private:
    MainWindow *window_ = nullptr;
};

} // namespace kelvane::test
