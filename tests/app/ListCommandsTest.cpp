// The list's commands in the main window: view menu, search bar, column sort and right-click.
#include "AppTestSupport.h"
#include "ListModelSupport.h"

#include "WindowTestHost.h"
#include "app/CustomerListModel.h"
#include "app/ListCommands.h"
#include "app/MainWindow.h"
#include "app/QtHost.h"
#include "list/ListSearch.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace kelvane::test {
namespace {

// Gives a copy taken under the mutex, so a test can compare its fields at leisure without holding
// up code that needs the same lock.
ListQueryState queryOf(const AppState &state)
{
    std::lock_guard guard(state.sharedMutex);
    return state.listQuery;
}

void clickHeader(MainWindow &window, int column)
{
    // Aims at the middle of the section in viewport coordinates, which follow sideways scrolling.
    // A section that starts at 100 and is 60 wide is clicked at x = 130, well away from the edges
    // where a press would start a resize.
    QHeaderView *header = window.customerList()->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Commands reported through a scripted host; fills are only counted.
class ListCommandsTest : public testing::Test {
protected:
    TestApp app;
    MainWindow window{app.state, &app.host};

    void SetUp() override
    {
        connectListCommands(window);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return app.host.listFillRequests() > 0; }));
    }

    // The marks come in the order of the item names in the loop, so the expected vectors read as
    // all, blacklist, whitelist, repeat buyers.
    std::vector<bool> viewMarks()
    {
        std::vector<bool> marks;
        for (const char *item : {"所有客户", "所有黑名单", "所有白名单", "回头客"})
            marks.push_back(window.menuAction(q(item))->isChecked());
        return marks;
    }
};

TEST_F(ListCommandsTest, viewItemsSetTheViewTheirMarkAndTheStatusText)
{
    struct ViewCase {
        const char *item;
        const char *mode;
        const char *status;
        std::vector<bool> marks;
    };
    // The whitelist stands twice on purpose: triggering the item that is already marked must leave
    // it marked and still ask for a fill, not toggle it off.
    const ViewCase cases[] = {
        {"所有黑名单", "黑名单", "所有黑名单客户", {false, true, false, false}},
        {"所有白名单", "白名单", "所有白名单客户", {false, false, true, false}},
        {"所有白名单", "白名单", "所有白名单客户", {false, false, true, false}},
        {"回头客", "回头客", "所有回头客", {false, false, false, true}},
        {"所有客户", "", "所有的客户", {true, false, false, false}},
    };
    EXPECT_EQ(viewMarks(), (std::vector<bool>{true, false, false, false}));
    int fills = app.host.listFillRequests();
    for (const ViewCase &c : cases) {
        window.menuAction(q(c.item))->trigger();
        EXPECT_EQ(app.host.lastStatus(0), c.status) << c.item;
        EXPECT_EQ(queryOf(app.state).searchMode, c.mode) << c.item;
        EXPECT_EQ(viewMarks(), c.marks) << c.item;
        // The expected count grows by one per case, so a command that asks for no fill or for two
        // fails at its own item.
        EXPECT_EQ(app.host.listFillRequests(), ++fills) << c.item;
    }
}

TEST_F(ListCommandsTest, searchBarSearchesTheChosenFieldForTheTrimmedKeyword)
{
    window.menuAction(q("所有黑名单"))->trigger();
    const int fills = app.host.listFillRequests();
    window.fieldSelector()->setCurrentText(q("收货地址"));
    window.keywordBox()->setText(q("  浙江 "));
    QTest::mouseClick(window.searchButton(), Qt::LeftButton);

    ListQueryState query = queryOf(app.state);
    EXPECT_EQ(query.searchMode, "收货地址");
    EXPECT_EQ(query.searchKeyword, "浙江");
    EXPECT_EQ(app.host.listFillRequests(), fills + 1);
    // The search replaced the view: no view item is marked.
    EXPECT_EQ(viewMarks(), (std::vector<bool>{false, false, false, false}));

    // Enter in the keyword box searches too.
    window.fieldSelector()->setCurrentText(q("手机"));
    window.keywordBox()->setText(q("138"));
    QTest::keyClick(window.keywordBox(), Qt::Key_Return);
    query = queryOf(app.state);
    EXPECT_EQ(query.searchMode, "手机");
    EXPECT_EQ(query.searchKeyword, "138");
    EXPECT_EQ(app.host.listFillRequests(), fills + 2);

    // An empty keyword kept the old result without a word: it ends the search, every customer listed and
    // "所有客户" marked.
    window.keywordBox()->setText(q("   "));
    QTest::mouseClick(window.searchButton(), Qt::LeftButton);
    EXPECT_EQ(queryOf(app.state).searchMode, "");
    EXPECT_EQ(app.host.listFillRequests(), fills + 3);
    EXPECT_EQ(app.host.lastStatus(0), "所有的客户");
    EXPECT_EQ(viewMarks(), (std::vector<bool>{true, false, false, false}));
    EXPECT_TRUE(app.host.messages().empty());
}

TEST_F(ListCommandsTest, dateSearchTakesTheDaysOfBothPickers)
{
    // The two dates differ in the day only, so a search that used one picker for both ends would
    // fail one of the checks below.
    window.dateFromBox()->setDate(QDate(2024, 3, 1));
    window.dateToBox()->setDate(QDate(2024, 3, 31));
    const int fills = app.host.listFillRequests();
    QTest::mouseClick(window.dateSearchButton(), Qt::LeftButton);
    const ListQueryState query = queryOf(app.state);
    EXPECT_EQ(query.searchMode, "交易时间");
    EXPECT_EQ(query.tradeFirstDay, "2024-03-01");
    EXPECT_EQ(query.tradeLastDay, "2024-03-31");
    EXPECT_EQ(app.host.listFillRequests(), fills + 1);
}

TEST_F(ListCommandsTest, headerClicksSortAscendingFirstThenFlip)
{
    struct Click {
        int column;
        int sortColumn;
        bool ascending;
        bool fills;
    };
    // "编号" ends the sort, once.
    const Click clicks[] = {
        {5, 5, true, true}, {5, 5, false, true}, {2, 2, true, true}, {1, 0, false, true}, {1, 0, false, false}};
    for (const Click &click : clicks) {
        const int fills = app.host.listFillRequests();
        clickHeader(window, click.column);
        const ListQueryState query = queryOf(app.state);
        EXPECT_EQ(query.sortColumn, click.sortColumn) << click.column;
        EXPECT_EQ(query.sortAscending, click.ascending) << click.column;
        EXPECT_EQ(app.host.listFillRequests(), fills + (click.fills ? 1 : 0)) << click.column;
    }
}

TEST_F(ListCommandsTest, rightClickOnTheListOpensTheContactMenu)
{
    QTableView *list = window.customerList();
    QWidget *popup = nullptr;
    // The timer is set before the event is sent, because an open menu may run an event loop of its
    // own and keep sendEvent from returning. It notes the pop-up and closes it from inside that
    // loop.
    QTimer::singleShot(60, [&popup] {
        popup = QApplication::activePopupWidget();
        if (popup)
            popup->close();
    });
    const QPoint at(40, 30);
    // The event carries the same point twice, relative to the viewport and on the screen.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    // Longer than the timer's 60 ms, so popup has been set even when the menu opens without
    // blocking, and the timer has fired before the local it refers to goes away.
    settle(150);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup, window.menu(q("联系客户")));
}

// The window's own host runs the fills and shows their texts, as in the program.
class ListCommandsFillTest : public testing::Test {
protected:
    TestApp app;
    // Declared after app, so the window is destroyed first and never outlives the state it was
    // given.
    std::unique_ptr<MainWindow> window;
    int filled = 0;

    void SetUp() override
    {
        app.addCustomer("carol", "1003", "13800000003", "true");
        app.addCustomer("alice", "1001", "13900000001", "");
        app.addCustomer("bob", "1002", "13800000002", "true");
        app.addOrder("alice", "T1", 1, "2024-03-01 10:00:00", "浙江省杭州市");
        app.addOrder("bob", "T2", 1, "2024-04-01 10:00:00", "广东省深圳市");
        // Built after the customers and orders are stored, so the first fill already finds three.
        // The counter is connected before the window is shown, so that this fill is not missed.
        window = std::make_unique<MainWindow>(app.state);
        QObject::connect(window.get(), &MainWindow::listFilled, [this] { ++filled; });
        connectListCommands(*window);
        window->show();
        ASSERT_TRUE(waitForFill("当前共有：3 个客户"));
    }

    void TearDown() override { window->close(); }

    // Waits for the fill a command asked for; the fills' status texts come right after their rows.
    bool waitForFill(const char *countText)
    {
        // The count is taken on entry, so call this directly after the command. A fill that had
        // finished before the call would not be noticed and the wait would run out.
        const int before = filled;
        return waitUntil([&] {
            // A higher count alone is not enough: another fill may still be under way, or the
            // status text may not have arrived yet.
            return filled > before && window->qtHost().isListFillIdle() && s(window->statusText(1)) == countText;
        });
    }

    // Column 3 holds the account name. Reading it through shownColumn waits until the rows are
    // loaded, so no cell is compared while still unread.
    std::vector<std::string> listed() { return shownColumn(*window->customerListModel(), 3); }

    std::vector<std::string> titles()
    {
        std::vector<std::string> shown;
        for (int column = 0; column < kCustomerListColumnCount; ++column)
            shown.push_back(s(window->customerListModel()->headerData(column, Qt::Horizontal).toString()));
        return shown;
    }
};

TEST_F(ListCommandsFillTest, headerClickShowsSortedRowsAndOneArrow)
{
    EXPECT_EQ(listed(), (std::vector<std::string>{"bob", "alice", "carol"}));
    clickHeader(*window, 3);
    ASSERT_TRUE(waitForFill("当前共有：3 个客户"));
    EXPECT_EQ(listed(), (std::vector<std::string>{"alice", "bob", "carol"}));
    EXPECT_EQ(titles(), (std::vector<std::string>{"id", "编号", "QQ号", "淘宝账号 ↑", "支付宝", "手机", "姓名", "微信",
                                                  "黑名单", "备注", "订单数", "消费总额", "最近下单"}));
    clickHeader(*window, 3);
    ASSERT_TRUE(waitForFill("当前共有：3 个客户"));
    EXPECT_EQ(listed(), (std::vector<std::string>{"carol", "bob", "alice"}));
    EXPECT_EQ(titles()[3], "淘宝账号 ↓");
}

// After a sort by QQ号, 回头客 dropped its arrow and 所有客户 afterwards was unsorted.
TEST_F(ListCommandsFillTest, aSortKeepsItsArrowAndOrderThroughTheViewsUntilNumberIsClicked)
{
    app.addOrder("alice", "T3", 1);
    app.addOrder("bob", "T4", 1);
    clickHeader(*window, 2);
    ASSERT_TRUE(waitForFill("当前共有：3 个客户"));
    const struct {
        const char *item;
        const char *count;
        std::vector<std::string> accounts;
    } views[] = {
        {"回头客", "当前共有：2 个客户", {"alice", "bob"}},
        {"所有黑名单", "当前共有：2 个客户", {"bob", "carol"}},
        {"所有客户", "当前共有：3 个客户", {"alice", "bob", "carol"}},
    };
    for (const auto &view : views) {
        window->menuAction(q(view.item))->trigger();
        ASSERT_TRUE(waitForFill(view.count)) << view.item;
        EXPECT_EQ(titles()[2], "QQ号 ↑") << view.item;
        EXPECT_EQ(listed(), view.accounts) << view.item;
    }
    // The title "编号" puts the list back in its own order, the newest customers first.
    clickHeader(*window, 1);
    ASSERT_TRUE(waitForFill("当前共有：3 个客户"));
    EXPECT_EQ(titles()[2], "QQ号");
    EXPECT_EQ(listed(), (std::vector<std::string>{"bob", "alice", "carol"}));
    EXPECT_FALSE(window->customerListModel()->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty());
}

TEST_F(ListCommandsFillTest, theRepeatBuyersViewGivesTheCurrentCustomersOrdersAndSpend)
{
    // Alice already has T1 at 1, so these two make three orders: 1 + 12.5 + 0.3 = 13.8. Bob has a
    // single order and carol none, which leaves alice as the only repeat buyer.
    app.addOrder("alice", "T3", 12.5);
    app.addOrder("alice", "T4", 0.3);
    QStatusBar *bar = window->statusBar();
    window->menuAction(q("回头客"))->trigger();
    ASSERT_TRUE(waitForFill("当前共有：1 个客户"));
    // Making the row current is what calls up the text, which is waited for rather than read at
    // once.
    window->customerList()->setCurrentIndex(window->customerListModel()->index(0, 3));
    EXPECT_TRUE(waitUntil([&] { return s(bar->toolTip()) == "alice：共 3 笔订单，累计消费 13.8 元"; }))
        << s(bar->toolTip());

    // Other views are not sorted by spend and say nothing of it.
    window->menuAction(q("所有客户"))->trigger();
    ASSERT_TRUE(waitForFill("当前共有：3 个客户"));
    window->customerList()->setCurrentIndex(window->customerListModel()->index(1, 3));
    // A text that must not appear cannot be waited for, so the test allows it 200 ms to turn up
    // before checking that there is none.
    settle(200);
    EXPECT_EQ(s(bar->toolTip()), "");
}

TEST_F(ListCommandsFillTest, searchAfterTheBlacklistViewSearchesAllCustomers)
{
    // Bob and carol are stored with \"true\" and alice is not, so the view leaves out the very
    // customer the next search has to find.
    window->menuAction(q("所有黑名单"))->trigger();
    ASSERT_TRUE(waitForFill("当前共有：2 个客户"));
    EXPECT_EQ(listed(), (std::vector<std::string>{"bob", "carol"}));
    EXPECT_EQ(s(window->statusText(0)), "所有黑名单客户");

    window->fieldSelector()->setCurrentText(q("手机"));
    // Only alice's number starts with 139. Finding her shows that the search is not narrowed to
    // the blacklist shown before it.
    window->keywordBox()->setText(q("139"));
    QTest::mouseClick(window->searchButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForFill("当前共有：1 个客户"));
    EXPECT_EQ(listed(), (std::vector<std::string>{"alice"}));
    EXPECT_EQ(s(window->statusText(0)), "根据手机，搜索：139 的结果");

    window->dateFromBox()->setDate(QDate(2024, 3, 1));
    // Bob's order is from 10:00 on the last day, so the range must include that day to its end.
    // Carol has no order and drops out. Bob's number begins with 138, so his return also shows
    // that the phone keyword no longer applies.
    window->dateToBox()->setDate(QDate(2024, 4, 1));
    QTest::mouseClick(window->dateSearchButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForFill("当前共有：2 个客户"));
    EXPECT_EQ(listed(), (std::vector<std::string>{"bob", "alice"}));
    EXPECT_EQ(s(window->statusText(0)), "从2024年3月1日到2024年4月1日的客户");
}

TEST(ListCommandsUnmatched, statusBarCountsTheLinesThatFoundNobodyAndCopiesThem)
{
    TestApp app;
    app.addCustomer("alice", "", "13800000001");
    // The window takes the host in its constructor and the host is then given the window, so both
    // steps are needed, in this order. Being declared first, the host is also destroyed last.
    WindowTestHost host;
    MainWindow window(app.state, &host);
    host.attach(window);
    connectListCommands(window);
    window.show();
    auto *offer = window.findChild<QPushButton *>(q(kUnmatchedOfferName));
    ASSERT_NE(offer, nullptr);
    // The start-up fill must be over before the search begins; otherwise its result could be
    // mistaken for that of the search.
    ASSERT_TRUE(waitUntil([&] { return window.qtHost().isListFillIdle() && host.listFillRequests() == 1; }));
    EXPECT_FALSE(offer->isVisibleTo(&window));

    // The first line is alice's phone number. T9 and nobody match no customer, which gives the
    // count of 2 in the offer and the two lines put on the clipboard.
    startAdvancedSearch(app.state, host, "13800000001\r\nT9\r\nnobody");
    ASSERT_TRUE(waitUntil([&] { return window.qtHost().isListFillIdle() && offer->isVisibleTo(&window); }));
    EXPECT_EQ(s(offer->text()), "有 2 行没有找到客户，点此复制");
    QTest::mouseClick(offer, Qt::LeftButton);
    // The unmatched lines keep the order in which they were entered, and the last one ends with a
    // line break as well.
    EXPECT_EQ(host.clipboard(), std::vector<std::string>{"T9\r\nnobody\r\n"});

    // A view replaces the advanced search, so the offer about its unmatched lines has to disappear
    // with it.
    window.menuAction(q("所有客户"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return window.qtHost().isListFillIdle() && !offer->isVisibleTo(&window); }));
}

} // namespace
} // namespace kelvane::test
