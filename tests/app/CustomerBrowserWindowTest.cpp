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

} // namespace
} // namespace kelvane::test
