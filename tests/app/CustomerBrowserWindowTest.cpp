// The user-group link's window: hands the link to the system browser, says so, closes itself.
#include "AppTestSupport.h"

#include "app/BrowserWindow.h"
#include "support/ScriptedHost.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace kelvane::test {
namespace {

TEST(CustomerBrowserWindow, opensTheLinkShowsItAndClosesAfterThreeSeconds)
{
    ScriptedHost host;
    QPointer<BrowserWindow> window = new BrowserWindow(host);
    window->show();
    window->navigate("https://kelvane.example/support/group.html");

    EXPECT_EQ(host.openedTargets(), std::vector<std::string>{"https://kelvane.example/support/group.html"});
    EXPECT_EQ(s(window->messageLabel()->text()), "已在浏览器中打开：\nhttps://kelvane.example/support/group.html");
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->closeTimer()->interval(), 3000);
    settle(2500);
    EXPECT_FALSE(window.isNull());
    EXPECT_TRUE(waitUntil([&] { return window.isNull(); }, 2500));
}

// A shell that opens nothing; notes whether the window was still on screen when the message came.
class RefusingShellHost : public ScriptedHost {
public:
    QPointer<BrowserWindow> window;
    bool windowShownAtMessage = true;

    bool openWithShell(const std::string &target) override
    {
        ScriptedHost::openWithShell(target);
        return false;
    }
    MessageResult message(const std::string &text, int style, const std::string &caption) override
    {
        windowShownAtMessage = window && window->isVisible();
        return ScriptedHost::message(text, style, caption);
    }
};

TEST(CustomerBrowserWindow, aLinkThatCannotBeOpenedClosesTheWindowWithTheMessage)
{
    RefusingShellHost host;
    host.window = new BrowserWindow(host);
    QPointer<BrowserWindow> window = host.window;
    window->show();
    window->navigate("https://kelvane.example/support/group.html");

    EXPECT_EQ(host.messageTexts(), std::vector<std::string>{"无法打开链接：https://kelvane.example/support/"
                                                            "group.html\r\n\r\n是否复制这个链接？"});
    EXPECT_FALSE(host.windowShownAtMessage);
    // The scripted seller said yes to the copy.
    EXPECT_EQ(host.clipboard(), std::vector<std::string>{"https://kelvane.example/support/group.html"});
    EXPECT_TRUE(waitUntil([&] { return window.isNull(); }, 2000));
}

} // namespace
} // namespace kelvane::test
