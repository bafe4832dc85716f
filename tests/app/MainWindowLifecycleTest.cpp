// From start to close: the database opens, the first fill shows the customers, closing closes the database.
#include "AppTestSupport.h"
#include "ListModelSupport.h"

#include "WindowTestHost.h"
#include "app/AppStartup.h"
#include "app/CustomerListModel.h"
#include "app/MainWindow.h"
#include "app/QtHost.h"
#include "list/ListQuery.h"
#include "state/DatabaseChoice.h"
#include "store/Statement.h"
#include "store/disk/FileIo.h"
#include "store/disk/IniFile.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QTableView>
#include <QThread>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace kelvane::test {
namespace {

std::vector<std::string> column(const CustomerListModel &model, int column)
{
    return shownColumn(model, column);
}

// All three conditions are needed: an open database, no fill still running, and a count in part 1.
// Until the first rows are in, part 1 holds the text that they are being read, so the prefix tells
// a finished fill from one not yet done.
bool fillDone(MainWindow &window)
{
    return window.state().database.isOpen() && window.qtHost().isListFillIdle() &&
           window.statusText(1).startsWith(q("当前共有"));
}

TEST(MainWindowLifecycle, firstFillShowsCustomersNewestFirst)
{
    TestApp app;
    app.addCustomer("alice", "111");
    app.addCustomer("bob", "222", "", "true");
    app.addCustomer("carol", "333");
    MainWindow window(app.state);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return fillDone(window); }));

    const CustomerListModel &model = *window.customerListModel();
    // Column 1 numbers the rows as shown, not as entered: carol, added last, is number 1.
    EXPECT_EQ(column(model, 1), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(column(model, 2), (std::vector<std::string>{"333", "222", "111"}));
    EXPECT_EQ(column(model, 3), (std::vector<std::string>{"carol", "bob", "alice"}));
    // Bob alone was added with "true" as fourth argument, so just the middle row shows 是.
    EXPECT_EQ(column(model, 8), (std::vector<std::string>{"-", "是", "-"}));
    EXPECT_EQ(s(window.statusText(1)), "当前共有：3 个客户");
    EXPECT_EQ(s(window.statusText(0)), "欢迎使用《Kelvane》");
}

TEST(MainWindowLifecycle, scriptedHostStillFillsTheWindow)
{
    TestApp app;
    app.addCustomer("alice");
    app.addCustomer("bob");
    // The window is given the host's address, so the host is declared first and destroyed last.
    // attach() needs the finished window and therefore follows its construction, but comes before
    // show() starts the work.
    WindowTestHost host;
    MainWindow window(app.state, &host);
    host.attach(window);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return fillDone(window); }));

    EXPECT_EQ(column(*window.customerListModel(), 3), (std::vector<std::string>{"bob", "alice"}));
    // Until the first rows are in, the status bar says they are being read.
    std::vector<std::string> part1;
    // The host keeps the texts of both parts in one sequence; picking out part 1 keeps their
    // order.
    for (const StatusText &status : host.statusTexts()) {
        if (status.part == 1)
            part1.push_back(status.text);
    }
    // The whole sequence is compared, so a text that is repeated or slipped in between fails as
    // well.
    EXPECT_EQ(part1, (std::vector<std::string>{"正在读取客户，请稍候……", "当前共有：2 个客户"}));
    EXPECT_EQ(s(window.statusText(1)), "当前共有：2 个客户");
    EXPECT_EQ(host.listFillRequests(), 1);
    EXPECT_TRUE(host.messages().empty());
}

// Records, for each status text, whether it came from the window's own thread.
class ThreadRecordingHost : public WindowTestHost {
public:
    // Notes the calling thread first, then hands the text on to the base class, so the window
    // still gets it. The inner scope gives the lock back before that call.
    void setStatusText(int part, const std::string &text) override
    {
        {
            std::lock_guard guard(mutex_);
            fromUiThread_[text] = QThread::currentThread() == qApp->thread();
        }
        WindowTestHost::setStatusText(part, text);
    }
    // Three answers: true for the window's thread, false for another one, and nullopt for a text
    // that was never set.
    std::optional<bool> cameFromUiThread(const std::string &text) const
    {
        std::lock_guard guard(mutex_);
        const auto found = fromUiThread_.find(text);
        return found == fromUiThread_.end() ? std::nullopt : std::optional<bool>(found->second);
    }

private:
    // Texts can arrive from a worker while the test reads, so both sides lock; mutable lets the
    // const lookup do so.
    mutable std::mutex mutex_;
    // Keyed by text: one that is set twice keeps just the thread of its last call.
    std::map<std::string, bool> fromUiThread_;
};

// Sorted by name, so two results can be compared with ==. The pattern leaves out the indexes
// SQLite makes by itself, whose names begin with sqlite_.
std::vector<std::string> indexNames(CustomerDatabase &db)
{
    std::vector<std::string> names;
    Statement query(db, "SELECT name FROM sqlite_master WHERE type='index' AND name LIKE 'idx_%' ORDER BY name");
    while (query.step() == Statement::Step::Row)
        names.push_back(query.text(0));
    return names;
}

// A database of an earlier version, with its one index the newer ones replace, and one without any index.
TEST(MainWindowLifecycle, aDatabaseWithoutIndexesIsOptimizedOffTheWindowThreadWithItsShareDoneThenFilled)
{
    for (const bool earlierVersion : {true, false}) {
        SCOPED_TRACE(earlierVersion ? "earlier version" : "no index");
        TestApp app;
        // Taken before anything is dropped: the list says what to drop and, at the end, what the
        // window must have built again.
        const std::vector<std::string> current = indexNames(app.db());
        app.addCustomer("alice");
        app.addCustomer("bob");
        for (const std::string &index : current)
            ASSERT_TRUE(app.db().execute("DROP INDEX " + index));
        // Four indexes on single columns. The final comparison covers the complete list of names,
        // so one of these that is not among the current names has to be gone by then.
        if (earlierVersion) {
            for (const char *index : {"idx_main_vexa_ww ON main_vexa (ww)", "idx_main_vexa_tel ON main_vexa (tel)",
                                      "idx_vexa_com_ddh ON vexa_com (ddh)", "idx_vexa_com_ww ON vexa_com (ww)"})
                ASSERT_TRUE(app.db().execute(std::string("CREATE INDEX ") + index));
        }
        {
            // This scope ends the first window before the second one below is opened on the same
            // state.
            ThreadRecordingHost host;
            MainWindow window(app.state, &host);
            host.attach(window);
            window.show();
            ASSERT_TRUE(waitUntil([&] { return fillDone(window); }));

            // The seller is told what the wait is for and how far it has come, and the window's thread
            // never did the work.
            std::vector<std::string> part1;
            for (const StatusText &status : host.statusTexts()) {
                if (status.part == 1)
                    part1.push_back(status.text);
            }
            // From the start the status bar says the list is being read.
            ASSERT_GE(part1.size(), 4u);
            EXPECT_EQ(part1.front(), kReadingListText);
            // The reading text comes twice, before and after the optimizing. With the first one
            // taken off, the full sequence of four leaves the three compared here.
            part1.erase(part1.begin());
            // What runs is said once, and the share done is the progress bar's alone: it was said twice.
            EXPECT_EQ(part1,
                      (std::vector<std::string>{kOptimizingDatabaseText, kReadingListText, "当前共有：2 个客户"}));
            // Comparing with a filled optional also fails when the text was never shown, which a
            // plain test for "not true" would let pass.
            EXPECT_EQ(host.cameFromUiThread(kOptimizingDatabaseText), std::optional<bool>(false));
            const auto steps = host.progressSteps();
            // With three steps or more, the last two can be indexed and at least one step is left
            // for the loop.
            ASSERT_GE(steps.size(), 3u);
            // The sequence ends with a full bar, 100 of 100, and then 0 of 0, which ends the
            // progress.
            EXPECT_EQ(steps.back(), (std::pair<std::int64_t, std::int64_t>{0, 0}));
            EXPECT_EQ(steps[steps.size() - 2], (std::pair<std::int64_t, std::int64_t>{100, 100}));
            // The closing 0 of 0 is left out, as it would break the rising order. Shares must
            // strictly rise: 40 followed by 40 fails.
            for (std::size_t i = 1; i + 1 < steps.size(); ++i) {
                EXPECT_EQ(steps[i].second, 100);
                EXPECT_GT(steps[i].first, steps[i - 1].first);
            }
            EXPECT_EQ(s(window.statusText(1)), "当前共有：2 个客户");
            EXPECT_EQ(window.customerListModel()->rowCount(), 2);
            EXPECT_EQ(indexNames(app.db()), current);
        }

        // Later starts find the indexes and go straight to the list.
        ThreadRecordingHost again;
        MainWindow window(app.state, &again);
        again.attach(window);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return fillDone(window); }));
        // nullopt means the text was not set at all during this start.
        EXPECT_EQ(again.cameFromUiThread(kOptimizingDatabaseText), std::nullopt);
        EXPECT_EQ(s(window.statusText(1)), "当前共有：2 个客户");
    }
}

TEST(MainWindowLifecycle, firstStartCreatesTheDatabaseAndCountsNobody)
{
    TempFolder home;
    AppState state;
    state.paths.programFolder = home.path();
    {
        // The window goes at the end of this scope, before the file is looked for and the state
        // released.
        MainWindow window(state);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return fillDone(window); }));
        // An empty list is also reported with a count, so fillDone() works for zero customers.
        EXPECT_EQ(s(window.statusText(1)), "当前共有：0 个客户");
        EXPECT_EQ(window.customerListModel()->rowCount(), 0);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(home.path() / "data" / "data.vorn"));
    releaseAppState(state);
}

TEST(MainWindowLifecycle, unreadableDatabaseIsReportedAndTheWindowCloses)
{
    TempFolder home;
    std::filesystem::create_directories(home.path() / "data");
    // 4096 times the same letter has no SQLite header, so the file exists but cannot be read as a
    // database.
    ASSERT_TRUE(FileIo::writeAll(home.path() / "data" / "data.vorn", std::string(4096, 'x')));
    AppState state;
    state.paths.programFolder = home.path();
    ScriptedHost host;
    MainWindow window(state, &host);
    window.show();
    // fillDone() would wait in vain here, as the database does not open; the window closing by
    // itself marks the end.
    ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }));

    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].text, "数据库打开失败！");
    EXPECT_EQ(host.messages()[0].caption, "lumora提醒您：");
    EXPECT_EQ(host.listFillRequests(), 0);
    EXPECT_FALSE(state.database.isOpen());
    // The damaged file is left as it was.
    EXPECT_EQ(FileIo::readAll(home.path() / "data" / "data.vorn"), std::string(4096, 'x'));
}

TEST(MainWindowLifecycle, aServerThatCannotBeReachedIsReportedWithItsReasonAndTheWindowCloses)
{
    // The program's data folder names the server in set.ini, or the environment does.
    for (const bool inSettings : {true, false}) {
        TempFolder home;
        // The host is a path in the fresh folder that nothing creates. Its last part is looked for
        // in the message below.
        const std::string server = "host=" + (home.path() / "no-server-here").string() + " dbname=shop";
        const QByteArray oldHome = qgetenv("KELVANE_HOME"), oldServer = qgetenv(kDatabaseVariable);
        qputenv("KELVANE_HOME", QByteArray::fromStdString(home.path().string()));
        // One source is in force per round: with set.ini in use the variable is emptied, otherwise
        // it carries the server and no set.ini is written.
        qputenv(kDatabaseVariable, inSettings ? QByteArray() : QByteArray::fromStdString(server));
        if (inSettings) {
            ASSERT_TRUE(IniFile::write(home.path() / "set.ini", kDatabaseSection, kDatabaseServerKey, server));
        }
        AppState state;
        resolveRegister(state);
        // The old values return before the window opens, so in the round without set.ini the
        // server has to come from what resolveRegister() put in the state.
        qputenv("KELVANE_HOME", oldHome);
        qputenv(kDatabaseVariable, oldServer);
        ScriptedHost host;
        MainWindow window(state, &host);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); })) << inSettings;

        ASSERT_EQ(host.messages().size(), 1u) << inSettings;
        const std::string text = host.messages()[0].text;
        EXPECT_TRUE(text.starts_with("无法连接数据库服务器：")) << text;
        // The fixed opening words are not enough: the reason must name the host that was tried.
        EXPECT_NE(text.find("no-server-here"), std::string::npos) << text;
        EXPECT_EQ(host.listFillRequests(), 0) << inSettings;
        // Nothing was made in the data folder in place of the register on the server.
        EXPECT_FALSE(std::filesystem::exists(home.path() / "data" / "data.vorn")) << inSettings;
    }
}

TEST(MainWindowLifecycle, closingTheWindowClosesTheDatabaseAndKeepsTheData)
{
    TestApp app;
    app.addCustomer("alice");
    app.addCustomer("bob");
    // Held by pointer so that the window can be destroyed in the middle of the test while the
    // state lives on to be examined.
    auto window = std::make_unique<MainWindow>(app.state);
    window->show();
    ASSERT_TRUE(waitUntil([&] { return fillDone(*window); }));
    ASSERT_TRUE(app.state.database.isOpen());

    // A fill asked for just before the close is waited for, not cut off.
    window->qtHost().requestListFill();
    window->close();
    window.reset();
    EXPECT_FALSE(app.state.database.isOpen());
    releaseAppState(app.state); // the end-of-program clean-up finds it closed
    EXPECT_FALSE(app.state.database.isOpen());

    // Opened again from disk, so the count shows what was stored and not what the window still
    // held.
    ASSERT_TRUE(app.state.database.open(app.state.paths.databaseFile()));
    EXPECT_EQ(app.count("main_vexa"), 2);
}

} // namespace
} // namespace kelvane::test
