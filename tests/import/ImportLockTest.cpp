// Imports of several agents on one server register: one after the other, each order stored once.
#include "store/ImportLock.h"
#include "ImportTestSupport.h"
#include "import/OrderReportImport.h"
#include "state/AppState.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// Names eleven columns; the rows that report() writes must keep the same number and order of
// fields.
std::string header()
{
    return "\"订单编号\",\"买家会员名\",\"买家支付宝账号\",\"总金额\",\"收货人姓名\",\"收货地址\",\"联系手机\","
           "\"订单付款时间\",\"物流单号\",\"物流公司\",\"店铺名称\"\r\n";
}

// A report of the orders first..last, each of its own buyer.
std::string report(int first, int last)
{
    std::string text = header();
    for (int i = first; i <= last; ++i) {
        // An order depends on i alone, so reports with overlapping ranges share identical orders:
        // report(1, 3) holds 700001 to 700003, bought by 买家1 to 买家3.
        text += "=\"" + std::to_string(700000 + i) + "\",\"买家" + std::to_string(i) +
                "\",\"a@b.c\",\"10.00\",\"张三\",\"浙江省 杭州市 西湖区 路\",\"139\",\"2024-01-02 03:04:05\","
                "\"No:1\",\"韵达\",\"小铺\"\r\n";
    }
    return text;
}

std::string login(CustomerDatabase &db)
{
    return storedRows(db, "SELECT current_user").at(0);
}

// "N" of "共成功导入：N个" in a final status text.
int added(const std::string &finalText)
{
    const std::string mark = "共成功导入：";
    // Position and size both count bytes, so the text after the mark starts at the digits, and
    // stoi stops at 个. A text without the mark gives -1, which differs from an import that added
    // 0.
    const auto at = finalText.find(mark);
    return at == std::string::npos ? -1 : std::stoi(finalText.substr(at + mark.size()));
}

// Both tables hold each order and each buyer once, every order with its buyer.
void expectSound(CustomerDatabase &db, int orders)
{
    // Each row comes back as its columns joined by "|", so 50 orders without duplicates read
    // "50|50". The buyers number the same because report() gives each order its own.
    const std::string count = std::to_string(orders);
    EXPECT_EQ(storedRows(db, "SELECT count(*), count(DISTINCT ddh) FROM vexa_com"),
              std::vector<std::string>{count + "|" + count});
    EXPECT_EQ(storedRows(db, "SELECT count(*), count(DISTINCT ww) FROM main_vexa"),
              std::vector<std::string>{count + "|" + count});
    EXPECT_EQ(storedRows(db, "SELECT count(*) FROM vexa_com WHERE ww NOT IN (SELECT ww FROM main_vexa)"),
              std::vector<std::string>{"0"});
}

// Tests the condition first, so one that already holds returns at once. It runs on the calling
// thread every 20 ms and may be called many times, which matters when it has side effects, as
// tryTake() has.
bool waitFor(const std::function<bool()> &condition, std::chrono::seconds limit = std::chrono::seconds(20))
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

TEST(ImportLock, anotherAgentsImportIsNamedAndTheSecondAgentWaitsForItOrCancels)
{
    SKIP_WITHOUT_SERVER();
    for (const MessageResult answer : {MessageResult::No, MessageResult::Yes}) {
        TestApp app, colleague;
        colleague.openDatabaseOf(app);
        ImportLock colleagues(colleague.db());
        ASSERT_EQ(colleagues.tryTake(), ImportLock::Take::Taken);
        const auto file = writeGbkFile(app.folder.path(), "o.csv", report(1, 50));
        // Queued before the thread starts, so the answer is there when the import asks.
        app.host.answerNext(answer);

        ImportOutcome outcome;
        // With Yes the import blocks until release() below, so it needs a thread of its own. Its
        // outcome is read only after join().
        std::thread agent([&] { outcome = importOrderReport(app.state, app.host, file); });
        ASSERT_TRUE(waitFor([&] { return !app.host.messages().empty(); }));
        const std::string question = app.host.messageTexts()[0];
        EXPECT_EQ(question, "客服 " + login(colleague.db()) +
                                " 正在导入数据，同一时间只能有一个导入。\r\n\r\n是否等待其导入结束后接着导入？"
                                "（否：取消本次导入）");
        if (answer == MessageResult::Yes) {
            EXPECT_TRUE(waitFor([&] { return app.host.lastStatus(0).starts_with("正在等待客服 "); }));
            // Gives an import that ignored the lock time to store rows, which the next check would
            // then find.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            EXPECT_EQ(app.count("vexa_com"), 0); // still waiting
            colleagues.release();
        }
        agent.join();

        EXPECT_EQ(app.count("vexa_com"), answer == MessageResult::Yes ? 50 : 0);
        EXPECT_EQ(outcome.result,
                  answer == MessageResult::Yes ? ImportOutcome::Result::Finished : ImportOutcome::Result::Refused);
        EXPECT_EQ(app.host.messages().size(), 1u);
        // The running flag must be back to off after a refusal as well as after a finished import.
        EXPECT_EQ(app.state.importRunning.text(), "关");
    }
}

TEST(ImportLock, twoAgentsImportingOverlappingReportsAtOnceStoreEachOrderOnce)
{
    SKIP_WITHOUT_SERVER();
    TestApp app, colleague;
    colleague.openDatabaseOf(app);
    const auto first = writeGbkFile(app.folder.path(), "first.csv", report(1, 3000));
    // Both start with the same orders: unserialised, each batch would store them before the other's commit.
    const auto second = writeGbkFile(app.folder.path(), "second.csv", report(1, 4500));
    // Small batches make many commits, 10 for the 3000 rows and 15 for the 4500, so the two
    // imports have many chances to interleave. The hour keeps time from ending a batch.
    const BatchLimits smallBatches{300, std::chrono::hours(1)};

    ImportOutcome mine, theirs;
    std::thread agent([&] { mine = importOrderReport(app.state, app.host, first, smallBatches); });
    std::thread other([&] { theirs = importOrderReport(colleague.state, colleague.host, second, smallBatches); });
    agent.join();
    other.join();

    expectSound(app.db(), 4500);
    // Either agent may go first: 3000 + 1500 or 4500 + 0 are added, so only the sum is fixed.
    EXPECT_EQ(added(mine.finalTexts[1]) + added(theirs.finalTexts[1]), 4500);
    EXPECT_EQ(added(mine.finalTexts[0]) + added(theirs.finalTexts[0]), 4500);
    EXPECT_FALSE(mine.anyFailed);
    EXPECT_FALSE(theirs.anyFailed);
}

namespace {

// Tells the parent, through a pipe, once the import has stored `rows` rows.
class SignallingHost : public ScriptedHost {
public:
    SignallingHost(int pipe, std::int64_t rows) : pipe_(pipe), rows_(rows) {}
    void setProgress(std::int64_t done, std::int64_t total) override
    {
        // Progress may jump past the exact number, hence >=. The flag keeps later reports from
        // writing again.
        if (!signalled_ && done >= rows_) {
            signalled_ = true;
            const char byte = 1;
            // Ending the child closes its end of the pipe, so the parent's read returns instead of
            // waiting for a byte that never comes.
            if (::write(pipe_, &byte, 1) != 1)
                ::_exit(3);
        }
        ScriptedHost::setProgress(done, total);
    }

private:
    int pipe_;
    std::int64_t rows_;
    bool signalled_ = false;
};

} // namespace

TEST(ImportLock, aClientKilledInTheMiddleOfAnImportLeavesSoundDataAndNoLock)
{
    SKIP_WITHOUT_SERVER();
    TestApp app;
    const auto file = writeGbkFile(app.folder.path(), "big.csv", report(1, 20000));
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another agent's program: a connection of its own, killed while it imports.
        ::close(pipe[0]);
        SignallingHost host(pipe[1], 2000);
        // The child takes over only paths and server settings. The connection inherited from app
        // belongs to the parent, and using it from both processes would mix up their traffic. It
        // leaves by _exit, which skips destructors, so the parent's TestApp is not torn down from
        // here.
        AppState state;
        state.paths = app.state.paths;
        state.databaseServer = app.state.databaseServer;
        if (!openDatabaseAtStart(state, host))
            ::_exit(2);
        importOrderReport(state, host, file, {500, std::chrono::hours(1)});
        ::_exit(0);
    }
    ::close(pipe[1]);
    char byte = 0;
    // Blocks until the child reports 2000 rows. The parent has closed its own write end, so a
    // child that dies earlier makes this return 0 and fail the test rather than hang it.
    ASSERT_EQ(::read(pipe[0], &byte, 1), 1);
    ::close(pipe[0]);
    ImportLock probe(app.db());
    // Shows that the child is still importing just before it is killed. Both use the same server
    // settings, so the holder's login equals the parent's.
    EXPECT_EQ(probe.tryTake(), ImportLock::Take::HeldByOther);
    EXPECT_EQ(probe.holder(), login(app.db()));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Ended by the signal, not by an _exit of its own, so the import was really cut off.
    ASSERT_TRUE(WIFSIGNALED(status));

    // The server ends the killed program's session, and its lock with it.
    EXPECT_TRUE(waitFor([&] { return probe.tryTake() == ImportLock::Take::Taken; }));
    // The successful poll took the lock itself, so it is given back before the import below.
    probe.release();
    const std::int64_t storedBefore = app.count("vexa_com");
    // Of the 2000 rows reported, the last batch of 500 may not be committed yet, which leaves at
    // least 1500.
    EXPECT_GE(storedBefore, 1500);
    EXPECT_LT(storedBefore, 20000);
    expectSound(app.db(), static_cast<int>(storedBefore));

    const ImportOutcome outcome = importOrderReport(app.state, app.host, file);

    EXPECT_TRUE(app.host.messages().empty());
    // The second run reads the whole file again but adds only what is missing: with 2000 stored,
    // 18000.
    EXPECT_EQ(added(outcome.finalTexts[1]), 20000 - storedBefore);
    expectSound(app.db(), 20000);
}
