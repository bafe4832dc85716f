// The advanced search window: its controls, the box's start text, "清空" and "立即搜索".
#include "AppTestSupport.h"

#include "app/AdvancedSearchWindow.h"
#include "app/ListCommands.h"
#include "app/MainWindow.h"
#include "list/ListSearch.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace kelvane::test {
namespace {

// Copies the query while the lock is held, so the tests can compare its fields afterwards without
// holding the mutex.
ListQueryState queryOf(const AppState &state)
{
    std::lock_guard guard(state.sharedMutex);
    return state.listQuery;
}

TEST(AdvancedSearchWindow, showsItsControlsAsDesigned)
{
    TestApp app;
    AdvancedSearchWindow dialog(app.state, app.host);
    EXPECT_EQ(s(dialog.windowTitle()), "高级搜索");
    // The group is found by its object name, so renaming the object breaks this lookup even if the
    // window looks the same.
    auto *group = dialog.findChild<QGroupBox *>(q("分组框1"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(s(group->title()), "多条件搜索：（一行一个内容，可以多种类型混搜)");
    EXPECT_EQ(group->geometry(), QRect(16, 9, 376, 256));
    // Geometry counts from the parent widget, so the position checked next means something only
    // once the box is known to sit in the group.
    EXPECT_EQ(dialog.valuesBox()->parentWidget(), group);
    EXPECT_EQ(dialog.valuesBox()->geometry(), QRect(8, 23, 360, 184));
    EXPECT_EQ(dialog.valuesBox()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(s(dialog.searchButton()->text()), "立即搜索");
    EXPECT_EQ(dialog.searchButton()->geometry(), QRect(108, 215, 160, 32));
    EXPECT_EQ(s(dialog.clearButton()->text()), "清空");
    EXPECT_EQ(dialog.clearButton()->geometry(), QRect(312, 223, 56, 24));
}

TEST(AdvancedSearchWindow, boxStartsWithTheAdvancedSearchInForceOnly)
{
    TestApp app;
    // A new window is built for each check, because it is the text a window starts with that is
    // tested, not how an open one follows the state.
    EXPECT_EQ(s(AdvancedSearchWindow(app.state, app.host).valuesBox()->toPlainText()), "");
    ASSERT_TRUE(startAdvancedSearch(app.state, app.host, "13800000001\nalice"));
    EXPECT_EQ(s(AdvancedSearchWindow(app.state, app.host).valuesBox()->toPlainText()), "13800000001\nalice");
    // The keyword search takes the place of the advanced one, so the third window must start empty
    // and not show "138".
    ASSERT_TRUE(startKeywordSearch(app.state, app.host, "手机", "138"));
    EXPECT_EQ(s(AdvancedSearchWindow(app.state, app.host).valuesBox()->toPlainText()), "");
}

TEST(AdvancedSearchWindow, clearEmptiesTheBoxAndKeepsTheSearchInForce)
{
    TestApp app;
    ASSERT_TRUE(startAdvancedSearch(app.state, app.host, "alice"));
    AdvancedSearchWindow dialog(app.state, app.host);
    dialog.show();
    QTest::mouseClick(dialog.clearButton(), Qt::LeftButton);
    EXPECT_EQ(s(dialog.valuesBox()->toPlainText()), "");
    EXPECT_TRUE(dialog.isVisible());
    // Clearing touches the box only: the keyword stays, and the single fill request counted below
    // is the one from startAdvancedSearch.
    EXPECT_EQ(queryOf(app.state).searchKeyword, "alice");
    EXPECT_EQ(app.host.listFillRequests(), 1);
}

TEST(AdvancedSearchWindow, emptyBoxAsksForKeywordsAndStaysOpen)
{
    TestApp app;
    AdvancedSearchWindow dialog(app.state, app.host);
    dialog.show();
    // Spaces, tabs and line breaks alone count as no keyword, although the box is not empty.
    dialog.valuesBox()->setPlainText(q("  \n\t\n "));
    QTest::mouseClick(dialog.searchButton(), Qt::LeftButton);
    ASSERT_EQ(app.host.messages().size(), 1u);
    EXPECT_EQ(app.host.messages()[0].text, "请输入要搜索的关键词！");
    EXPECT_EQ(app.host.messages()[0].caption, "lumora提醒您：");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(app.host.listFillRequests(), 0);
    // The refusal comes before the state is changed: no mode is set and no fill is asked for.
    EXPECT_EQ(queryOf(app.state).searchMode, "");
}

TEST(AdvancedSearchWindow, searchFromTheMainWindowSetsTheSearchAndCloses)
{
    TestApp app;
    MainWindow window(app.state, &app.host);
    connectListCommands(window);
    window.show();
    // The window asks for a fill of its own on opening. Waiting for it first lets the later count
    // be laid to the search.
    ASSERT_TRUE(waitUntil([&] { return app.host.listFillRequests() > 0; }));
    const int fills = app.host.listFillRequests();

    bool sawDialog = false;
    // The click below returns only after the modal window has closed, so the timer is set
    // beforehand and fires inside that window's own event loop. If no such window is active after
    // 50 ms, sawDialog stays false.
    QTimer::singleShot(50, [&] {
        auto *dialog = qobject_cast<AdvancedSearchWindow *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        sawDialog = true;
        dialog->valuesBox()->setPlainText(q("\n13900000002\n\nT1001\n"));
        QTest::mouseClick(dialog->searchButton(), Qt::LeftButton);
    });
    QTest::mouseClick(window.advancedSearchButton(), Qt::LeftButton);

    EXPECT_TRUE(sawDialog);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const ListQueryState query = queryOf(app.state);
    EXPECT_EQ(query.searchMode, "高级搜索");
    // Line breaks at both ends are cut but the blank line in the middle stays:
    // "\n13900000002\n\nT1001\n" loses its first and last character.
    EXPECT_EQ(query.searchKeyword, "13900000002\n\nT1001");
    EXPECT_EQ(app.host.listFillRequests(), fills + 1);
    // An advanced search no longer shows all customers, so that menu entry must lose its check
    // mark.
    EXPECT_FALSE(window.menuAction(q("所有客户"))->isChecked());
}

} // namespace
} // namespace kelvane::test
