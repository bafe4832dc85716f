#include "store/OthersCommits.h"
#include "support/OtherProgram.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// The mark once it differs from `before`, waiting at most 2 s; `before` when it never does.
std::optional<OthersCommitsMark> markAfter(CustomerDatabase &db, std::optional<OthersCommitsMark> before)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        const auto mark = othersCommitsMark(db);
        if (mark != before || std::chrono::steady_clock::now() > until)
            return mark;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

TEST(OthersCommits, anotherProgramsCommitChangesTheMarkWithinTwoSecondsAndOurOwnDoNot)
{
    TestApp app;
    const auto start = othersCommitsMark(app.db());
    ASSERT_TRUE(start.has_value());

    app.addCustomer("ours");
    ASSERT_TRUE(app.db().execute("UPDATE main_vexa SET bs='x'"));
    EXPECT_EQ(markAfter(app.db(), start), start);

    OtherProgram other(app);
    ASSERT_TRUE(other.opened());
    ASSERT_TRUE(other.db().execute("INSERT INTO vexa_com (ww, ddh) VALUES ('ours', 'D1')"));
    const auto afterInsert = markAfter(app.db(), start);
    ASSERT_TRUE(afterInsert.has_value());
    EXPECT_NE(afterInsert, start);

    // A read of the other program's is no change.
    ASSERT_TRUE(other.db().execute("SELECT count(*) FROM main_vexa"));
    EXPECT_EQ(markAfter(app.db(), afterInsert), afterInsert);
}

TEST(OthersCommits, aConnectionHeldByAnotherThreadGivesNoMarkWithoutWaiting)
{
    TestApp app;
    std::promise<void> held, done;
    std::thread holder([&] {
        const auto lock = app.db().lock();
        held.set_value();
        done.get_future().wait();
    });
    held.get_future().wait();
    const auto begun = std::chrono::steady_clock::now();

    EXPECT_EQ(othersCommitsMark(app.db()), std::nullopt);

    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(500));
    done.set_value();
    holder.join();
    EXPECT_TRUE(othersCommitsMark(app.db()).has_value());
}

// After a lost connection is made again, a colleague's commit still changes the mark: what the new session
// counts never meets what the old one had counted.
TEST(OthersCommits, aColleaguesCommitChangesTheMarkAfterTheConnectionWasMadeAgain)
{
    SKIP_WITHOUT_SERVER();
    TestApp app;
    OtherProgram other(app);
    ASSERT_TRUE(other.opened());
    const auto start = othersCommitsMark(app.db());
    ASSERT_TRUE(other.db().execute("INSERT INTO main_vexa (ww) VALUES ('before')"));
    const auto seen = markAfter(app.db(), start);
    ASSERT_NE(seen, start);

    app.server->endSessions();
    // The next statement of either program connects again.
    app.addCustomer("ours");
    ASSERT_TRUE(other.db().execute("INSERT INTO main_vexa (ww) VALUES ('after')"));

    const auto after = markAfter(app.db(), seen);
    ASSERT_TRUE(after.has_value());
    EXPECT_NE(after, seen);
    // And the new session's count goes on telling each commit.
    ASSERT_TRUE(other.db().execute("INSERT INTO main_vexa (ww) VALUES ('later')"));
    EXPECT_NE(markAfter(app.db(), after), after);
}
