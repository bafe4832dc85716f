// An idle main window shows what another program committed, without a command of its own.
#include "AppTestSupport.h"
#include "ListModelSupport.h"

#include "WindowTestHost.h"
#include "app/CustomerListModel.h"
#include "app/MainWindow.h"
#include "app/QtHost.h"
#include "state/AppState.h"
#include "state/ImportRunningState.h"
#include "support/OtherProgram.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <memory>
#include <string>

namespace kelvane::test {
namespace {

// The number of fill requests is the measure here. Opening the window asks for a fill itself, so
// the baseline is read after that first request, and each later change of the count is set against
// it: none while nobody else commits, exactly one after another program's insert.
TEST(OthersCommitsWindow, anIdleWindowRefillsWithinTwoSecondsOfAnotherProgramsCommitAndNotWithout)
{
    TestApp app;
    app.addCustomer("first");
    MainWindow window(app.state, &app.host);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return app.host.listFillRequests() > 0; }));
    const int fillsAtStart = app.host.listFillRequests();
    QTest::qWait(2500); // two looks of the watch, nothing committed by others
    EXPECT_EQ(app.host.listFillRequests(), fillsAtStart);

    OtherProgram other(app);
    ASSERT_TRUE(other.opened());
    ASSERT_TRUE(other.db().execute("INSERT INTO main_vexa (ww) VALUES ('second')"));
    QElapsedTimer waited;
    waited.start();

    // The wait only proves that a refill came; the two second limit is checked by the timer on the
    // next line.
    ASSERT_TRUE(waitUntil([&] { return app.host.listFillRequests() > fillsAtStart; }));
    EXPECT_LT(waited.elapsed(), 2000);
    // Waiting on after the refill catches a watch that would report the same commit a second time:
    // the count has to stay one above the baseline.
    QTest::qWait(1500);
    EXPECT_EQ(app.host.listFillRequests(), fillsAtStart + 1);
}

// A window with a real list: the agent has a customer current, well down the list.
class OthersCommitsPlaceTest : public testing::Test {
protected:
    // Members are destroyed in reverse order, so the window goes first, while the host and the app
    // state it was built with still exist.
    TestApp app;
    WindowTestHost host;
    std::unique_ptr<MainWindow> window;

    void SetUp() override
    {
        // The accounts run from buyer100 to buyer159. With the newest on top, row r shows
        // buyer(159 - r), so row 30 is buyer129.
        for (int i = 0; i < 60; ++i)
            app.addCustomer("buyer" + std::to_string(100 + i));
        window = std::make_unique<MainWindow>(app.state, &host);
        host.attach(*window);
        window->show();
        ASSERT_TRUE(waitUntil([&] { return rowCount() == 60 && window->qtHost().isListFillIdle(); }));
        // The newest customer is at the top: row 30 is buyer129.
        list().verticalScrollBar()->setValue(20);
        list().selectionModel()->setCurrentIndex(window->customerListModel()->index(30, 1),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ASSERT_EQ(currentAccount(), "buyer129");
    }

    void TearDown() override { window->close(); }

    QTableView &list() { return *window->customerList(); }
    int rowCount() { return window->customerListModel()->rowCount(); }
    std::string accountAt(int row)
    {
        // Rows are loaded on demand, so the row is waited for before it is read. If it still isn't
        // there, the empty text makes the caller's comparison fail instead of dereferencing null.
        waitForRows(*window->customerListModel(), row, 1);
        const CustomerRow *shown = window->customerListModel()->loadedRow(row);
        return shown ? shown->ww : std::string();
    }
    std::string currentAccount() { return accountAt(list().currentIndex().row()); }

    void otherProgramAddsACustomer()
    {
        OtherProgram other(app);
        // A failed ASSERT returns from this helper only; the calling test goes on and then fails
        // at its own wait for the new row.
        ASSERT_TRUE(other.opened());
        ASSERT_TRUE(other.db().execute("INSERT INTO main_vexa (ww) VALUES ('newcomer')"));
    }
};

TEST_F(OthersCommitsPlaceTest, anIdleRefillKeepsTheCurrentCustomerInView)
{
    otherProgramAddsACustomer();

    ASSERT_TRUE(waitUntil([&] { return rowCount() == 61 && window->qtHost().isListFillIdle(); }));
    EXPECT_EQ(accountAt(0), "newcomer");
    EXPECT_EQ(currentAccount(), "buyer129");
    // The newcomer enters at row 0 and pushes buyer129 from row 30 to row 31. Being current isn't
    // enough: some part of its row must still lie inside the viewport.
    EXPECT_TRUE(list().viewport()->rect().intersects(list().visualRect(list().currentIndex())));
    EXPECT_TRUE(window->othersChangedHint()->isHidden());
}

TEST_F(OthersCommitsPlaceTest, aBusyWindowShowsAHintWhoseClickRefillsKeepingTheCurrentCustomer)
{
    QPushButton *hint = window->othersChangedHint();
    {
        // The window counts as busy while this hold lives. The click further down happens inside
        // the same block, so it shows that a refresh by hand works during an import.
        ImportRunningState::Hold importing(app.state.importRunning);
        ASSERT_TRUE(importing.held());
        // Being busy alone must not bring up the hint; it needs a commit by another program.
        QTest::qWait(1500);
        EXPECT_TRUE(hint->isHidden()) << "nothing changed by others yet";

        otherProgramAddsACustomer();
        ASSERT_TRUE(waitUntil([&] { return hint->isVisible(); }, 2500));
        EXPECT_EQ(s(hint->text()), "其他客服修改了数据，点击刷新");
        QTest::qWait(1500);
        EXPECT_EQ(rowCount(), 60) << "the list stays as it is under the agent's work";

        QTest::mouseClick(hint, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return rowCount() == 61 && window->qtHost().isListFillIdle(); }));
        EXPECT_TRUE(hint->isHidden());
    }
    EXPECT_EQ(accountAt(0), "newcomer");
    EXPECT_EQ(currentAccount(), "buyer129");
    EXPECT_TRUE(list().viewport()->rect().intersects(list().visualRect(list().currentIndex())));
}

} // namespace
} // namespace kelvane::test
