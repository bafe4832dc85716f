// An idle main window shows what another program committed, without a command of its own.
#include "AppTestSupport.h"

#include "app/CustomerListModel.h"
#include "app/MainWindow.h"
#include "support/OtherProgram.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

namespace kelvane::test {
namespace {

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

    ASSERT_TRUE(waitUntil([&] { return app.host.listFillRequests() > fillsAtStart; }));
    EXPECT_LT(waited.elapsed(), 2000);
    QTest::qWait(1500);
    EXPECT_EQ(app.host.listFillRequests(), fillsAtStart + 1);
}

} // namespace
} // namespace kelvane::test
