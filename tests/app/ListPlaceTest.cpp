// Where the list stands after a fill: a new query starts at the top, a refill keeps the seller's place.
#include "AppTestSupport.h"
#include "ListModelSupport.h"

#include "../import/ImportTestSupport.h"
#include "WindowTestHost.h"
#include "app/BatchRemarkWindow.h"
#include "app/Commands.h"
#include "app/CustomerListModel.h"
#include "app/MainWindow.h"
#include "app/QtHost.h"
#include "store/Statement.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

#include <functional>
#include <memory>

namespace kelvane::test {
namespace {

class ListPlaceTest : public testing::Test {
protected:
    TestApp app;
    WindowTestHost host;
    // Declared after app and host, so the window goes first and both are still there while it is
    // being destroyed.
    std::unique_ptr<MainWindow> window;
    int filled = 0;

    void SetUp() override
    {
        for (int i = 0; i < 80; ++i)
            app.addCustomer("buyer" + std::to_string(100 + i), std::to_string(1000 + i));
        window = std::make_unique<MainWindow>(app.state, &host);
        host.attach(*window);
        QObject::connect(window.get(), &MainWindow::listFilled, [this] { ++filled; });
        // The scripted host answers the questions; the fills and status texts are the window's own.
        connectAllCommands(*window);
        // The window's start opens the database again and fills the list; a fill asked for before it would
        // still be reading on the connection that the start replaces.
        window->show();
        ASSERT_TRUE(waitForFill());
    }

    void TearDown() override { window->close(); }

    bool waitForFill()
    {
        // Only fills reported after this point count, so the call belongs directly behind the
        // command that asks for one.
        const int before = filled;
        return waitUntil([&] { return filled > before && window->qtHost().isListFillIdle(); });
    }

    QTableView &list() { return *window->customerList(); }
    int scroll() { return list().verticalScrollBar()->value(); }
    // Waits for the row to be loaded and falls back to an empty row when it cannot be, so a failed
    // read shows as a mismatch instead of a null access. The reference may point into the model:
    // use it before the list is filled again.
    const CustomerRow &rowAt(int row)
    {
        static const CustomerRow unread;
        waitForRows(*window->customerListModel(), row, 1);
        const CustomerRow *shown = window->customerListModel()->loadedRow(row);
        return shown ? *shown : unread;
    }
    std::string accountAt(int row) { return rowAt(row).ww; }
    // Takes the ids from the window but the values from the database, so it shows what was really
    // stored and does not depend on which rows the list has loaded.
    std::vector<CustomerRow> selectedCustomers()
    {
        std::vector<CustomerRow> rows;
        EXPECT_TRUE(readCustomersById(app.db(), window->selectedIds(), rows));
        return rows;
    }

    std::int64_t blacklisted()
    {
        Statement count(app.db(), "SELECT count(*) FROM main_vexa WHERE yn='true'");
        // The -1 keeps a failed query apart from a true count of zero, which one test expects
        // after its undo.
        return count.step() == Statement::Step::Row ? count.integer(0) : -1;
    }

    // Row of the list at the top of the view.
    int topRow() { return list().rowAt(0); }

    void scrollDown() { list().verticalScrollBar()->setValue(list().verticalScrollBar()->maximum()); }
};

TEST_F(ListPlaceTest, aNewSearchSortOrViewStartsAtTheTop)
{
    struct Case {
        const char *name;
        std::function<void(MainWindow &)> run;
    };
    // All 80 accounts begin with buyer1, so the search leaves the list as long as it was and the
    // scroll position cannot fall to 0 merely because the rows ran out. The sort emits the
    // header's click signal directly, without a mouse.
    const Case cases[] = {
        {"search",
         [](MainWindow &w) {
             w.fieldSelector()->setCurrentText(q("淘宝账号"));
             w.keywordBox()->setText(q("buyer1"));
             w.searchButton()->click();
         }},
        {"sort", [](MainWindow &w) { w.customerList()->horizontalHeader()->sectionClicked(2); }},
        {"view", [](MainWindow &w) { w.menuAction(q("所有白名单"))->trigger(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scrollDown();
        // Proves that the list had really left the top; without this the checks after the fill
        // could pass with nothing having moved.
        ASSERT_GT(scroll(), 0);
        c.run(*window);
        ASSERT_TRUE(waitForFill());
        EXPECT_EQ(scroll(), 0);
        EXPECT_EQ(topRow(), 0);
    }
}

// After an import the list kept the old current customer in view with every old row still selected, the new
// customers above the rows in sight: a seller clicked what they took for row 1 and edited the wrong customer.
TEST_F(ListPlaceTest, anImportOrAViewChosenAgainShowsTheTopWithNothingSelected)
{
    struct Case {
        const char *name;
        std::function<void(MainWindow &)> run;
    };
    const Case cases[] = {
        {"order report",
         [this](MainWindow &w) {
             host.chooseNext(importFixture("orders.csv"));
             w.menuAction(q("导入订单报表"))->trigger();
         }},
        {"the view in force", [](MainWindow &w) { w.menuAction(q("所有客户"))->trigger(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        list().selectAll();
        list().selectionModel()->setCurrentIndex(window->customerListModel()->index(60, 1),
                                                 QItemSelectionModel::NoUpdate);
        scrollDown();
        ASSERT_GT(scroll(), 0);
        const int before = filled;
        c.run(*window);
        ASSERT_TRUE(waitUntil([&] {
            return filled > before && window->qtHost().isListFillIdle() && !app.state.importRunning.isRunning();
        }));
        EXPECT_EQ(scroll(), 0);
        EXPECT_EQ(topRow(), 0);
        EXPECT_FALSE(list().selectionModel()->hasSelection());
        EXPECT_TRUE(window->selectedIds().empty());
        EXPECT_FALSE(list().currentIndex().isValid() && list().currentIndex().row() > 0);
    }
    // The import's new customers are the first rows, its result still in the status bar.
    EXPECT_NE(accountAt(0).rfind("buyer", 0), 0u);
}

TEST_F(ListPlaceTest, aRefillAfterABulkCommandKeepsTheCurrentCustomerSelectionAndPlace)
{
    // The newest customer is at the top; rows 40 to 42 are buyer139 .. buyer137.
    list().verticalScrollBar()->setValue(30);
    auto *selection = list().selectionModel();
    for (int row : {40, 41, 42})
        selection->select(window->customerListModel()->index(row, 1),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the current row alone. A plain change of the current index could replace the
    // three selected rows with one.
    selection->setCurrentIndex(window->customerListModel()->index(41, 1), QItemSelectionModel::NoUpdate);
    const int topBefore = topRow();
    ASSERT_EQ(accountAt(41), "buyer138");

    window->toolbarButton(q("黑白名单"))->click();
    ASSERT_TRUE(waitForFill());

    EXPECT_EQ(topRow(), topBefore);
    ASSERT_TRUE(list().currentIndex().isValid());
    EXPECT_EQ(accountAt(list().currentIndex().row()), "buyer138");
    std::vector<std::string> selected;
    for (const auto &row : selectedCustomers())
        selected.push_back(row.ww);
    EXPECT_EQ(selected, (std::vector<std::string>{"buyer139", "buyer138", "buyer137"}));
    // The stored value and the shown cell are checked separately: column 8 is the blacklist column
    // and has to show the new state after the refill.
    EXPECT_EQ(selectedCustomers()[0].yn, "true");
    EXPECT_EQ(rowAt(40).cell(8, 40), "是");

    // A new customer above them moves the rows one down: the current customer stays where it was on screen.
    const int shownAt = list().visualRect(list().currentIndex()).top();
    // The newcomer takes row 0, so buyer138 moves from row 41 to row 42. For it to keep its height
    // on screen, the list has to scroll by one row as well.
    app.addCustomer("newcomer");
    window->qtHost().requestListFill();
    ASSERT_TRUE(waitForFill());
    EXPECT_EQ(accountAt(list().currentIndex().row()), "buyer138");
    EXPECT_EQ(list().visualRect(list().currentIndex()).top(), shownAt);
}

// A refill of a list that changed finds the selected customers in their new rows, whether the list grew or
// kept its length with other customers in it.
TEST_F(ListPlaceTest, aRefillOfAChangedListKeepsTheSameCustomersSelected)
{
    struct Case {
        const char *name;
        std::function<void()> change;
        int rowsAdded;
    };
    // The cases build on each other. The first takes the list from 80 rows to 81; the second
    // removes one and adds one, so it stays at 81. An unchanged length therefore does not mean
    // unchanged rows.
    const Case cases[] = {
        {"a newcomer above them", [&] { app.addCustomer("newcomer1"); }, 1},
        {"one gone below them, one new above them",
         [&] {
             EXPECT_TRUE(Statement(app.db(), "DELETE FROM main_vexa WHERE ww='buyer100'").run({}));
             app.addCustomer("newcomer2");
         },
         0},
    };
    auto *selection = list().selectionModel();
    // Rows 5, 6 and 9 are buyer174, buyer173 and buyer170. They are selected once, before the
    // loop, and must survive both refills: they stand at 6, 7 and 10 after the first and at 7, 8
    // and 11 after the second.
    for (int row : {5, 6, 9})
        selection->select(window->customerListModel()->index(row, 1),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int rowsBefore = window->customerListModel()->rowCount();
        c.change();
        window->qtHost().requestListFill();
        ASSERT_TRUE(waitForFill());
        ASSERT_EQ(window->customerListModel()->rowCount(), rowsBefore + c.rowsAdded);
        std::vector<std::string> selected;
        for (const auto &row : selectedCustomers())
            selected.push_back(row.ww);
        EXPECT_EQ(selected, (std::vector<std::string>{"buyer174", "buyer173", "buyer170"}));
    }
}

// Select all, then 黑白名单: the question names every customer, every one changes, the refilled list keeps them
// all selected and counted, and the undo takes the whole change back.
TEST_F(ListPlaceTest, blacklistOverEveryCustomerChangesAllKeepsAllSelectedAndUndoes)
{
    list().selectAll();
    window->toolbarButton(q("黑白名单"))->click();
    ASSERT_TRUE(waitForFill());
    ASSERT_TRUE(waitUntil([&] { return s(window->statusText(1)).starts_with("当前共有：80 个客户"); }))
        << s(window->statusText(1));

    ASSERT_FALSE(host.messageTexts().empty());
    EXPECT_EQ(host.messageTexts().back(), "是否转置选择好的这80个黑名单设置？");
    const std::vector<CustomerRow> selected = selectedCustomers();
    ASSERT_EQ(selected.size(), 80u);
    for (const CustomerRow &row : selected)
        EXPECT_EQ(row.yn, "true") << row.ww;
    EXPECT_EQ(blacklisted(), 80);

    ASSERT_TRUE(waitUntil([&] { return window->menuAction(q("撤销"))->isEnabled(); }));
    window->menuAction(q("撤销"))->trigger();
    ASSERT_TRUE(waitForFill());
    EXPECT_EQ(blacklisted(), 0);
    EXPECT_EQ(selectedCustomers().size(), 80u);
}

TEST_F(ListPlaceTest, batchRemarkSaysHowManyKeepsTheSelectionAndEndsWithItsResult)
{
    auto *selection = list().selectionModel();
    for (int row : {2, 3})
        selection->select(window->customerListModel()->index(row, 1),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    std::string countShown;
    // Set up before the click, so that something is there to fill in and save the dialog when it
    // opens. The count is read inside, while the dialog still exists.
    auto handler = onNextModal<BatchRemarkWindow>([&countShown](BatchRemarkWindow *dialog) {
        countShown = s(dialog->countLabel()->text());
        dialog->remarkBox()->setPlainText(q("已回访"));
        dialog->saveButton()->click();
    });
    window->toolbarButton(q("批量备注"))->click();
    // Waits for the remark to reach the list itself, which needs both the save and the refill
    // after it.
    ASSERT_TRUE(waitUntil([&] { return rowAt(2).bs == "已回访"; }));
    ASSERT_TRUE(waitUntil([&] { return window->qtHost().isListFillIdle(); }));
    // Texts from a worker reach the status bar a moment later.
    EXPECT_TRUE(waitUntil([&] { return s(window->statusText(1)) == "批量备注完成：已修改 2 个客户的备注。"; }));
    // The result must be the last text in that field, so after the pause it is checked again: a
    // late customer count would have replaced it by then.
    settle(100); // and no count overwrites it

    EXPECT_EQ(countShown, "将修改 2 个客户");
    EXPECT_EQ(s(window->statusText(1)), "批量备注完成：已修改 2 个客户的备注。");
    EXPECT_EQ(window->selectedIds().size(), 2u);
    // Row 3 is checked as well as row 2, so a remark saved for the first selected customer only
    // would fail.
    EXPECT_EQ(rowAt(3).bs, "已回访");
}

} // namespace
} // namespace kelvane::test
