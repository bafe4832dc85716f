// kill -9 at many moments of 黑白名单, 删除客户 and 批量备注 over more customers than one part of their undo
// record holds: the register is each time exactly as it was before the command or as the whole command left
// it, never half-changed, and after the command its undo takes it all back.
#include "customers/BulkCommands.h"
#include "customers/UndoHistory.h"
#include "store/Statement.h"
#include "support/KillingVfs.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kelvane;
using namespace kelvane::test;

namespace {

constexpr int kCustomers = 10500;

// Every value of every row of both tables.
std::string storedRows(CustomerDatabase &db)
{
    std::string rows;
    for (const char *table : {"main_vexa", "vexa_com"}) {
        Statement query(db, std::string("SELECT * FROM ") + table + " ORDER BY id");
        while (query.step() == Statement::Step::Row) {
            rows += table;
            for (int column = 0; column < query.columnCount(); ++column)
                rows += "|" + (query.isNull(column) ? std::string("NULL") : query.text(column));
            rows += "\n";
        }
    }
    return rows;
}

std::vector<std::int64_t> everyCustomer(CustomerDatabase &db)
{
    std::vector<std::int64_t> ids;
    Statement query(db, "SELECT id FROM main_vexa ORDER BY id");
    while (query.step() == Statement::Step::Row)
        ids.push_back(query.integer(0));
    return ids;
}

using Command = std::function<void(AppState &, Host &, const std::vector<std::int64_t> &)>;

// The program started on `home` and the command run over every customer, answering 是.
void runCommand(const std::filesystem::path &home, const Command &command)
{
    AppState state;
    state.paths = AppPaths{home};
    ScriptedHost host;
    if (!openDatabaseAtStart(state, host))
        return;
    command(state, host, everyCustomer(state.database));
    state.database.close();
}

// A copy of the folder `from`, as a seller's copy of the program folder.
void copyFolder(const std::filesystem::path &from, const std::filesystem::path &to)
{
    std::filesystem::remove_all(to);
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

// What the program shows after it starts again on `home`, and what its undo then leaves.
struct Restarted {
    bool opened = false;
    std::string rows;
    std::string rowsAfterUndo;
    std::vector<std::string> messages;
};

Restarted restart(const std::filesystem::path &home)
{
    AppState state;
    state.paths = AppPaths{home};
    ScriptedHost host;
    Restarted restarted;
    if (!openDatabaseAtStart(state, host))
        return restarted;
    restarted.opened = true;
    restarted.rows = storedRows(state.database);
    if (undoLastChange(state, host))
        restarted.rowsAfterUndo = storedRows(state.database);
    restarted.messages = host.messageTexts();
    state.database.close();
    return restarted;
}

} // namespace

TEST(KilledBulkCommands, aCommandKilledAtAnyMomentLeavesTheRegisterAsBeforeItOrAsAfterIt)
{
    SKIP_ON_SERVER("program to kill on this machine");
    TestApp app;
    {
        Transaction filling(app.db());
        Statement customer(app.db(), "INSERT INTO main_vexa (ww, yn, bs) VALUES (?, ?, ?)");
        Statement order(app.db(), "INSERT INTO vexa_com (ww, ddh, dz) VALUES (?, ?, '浙江省 杭州市')");
        for (int i = 0; i < kCustomers; ++i) {
            const std::string account = "买家" + std::to_string(i);
            ASSERT_TRUE(customer.run({account, std::string(i % 3 ? "false" : "true"), "备注" + std::to_string(i)}));
            ASSERT_TRUE(order.run({account, std::to_string(900000 + i)}));
        }
        ASSERT_TRUE(filling.commit());
    }
    const std::string before = storedRows(app.db());
    const std::filesystem::path pristine = app.folder.path();
    app.db().close();

    const std::pair<const char *, Command> commands[] = {
        {"黑白名单", [](AppState &s, Host &h, const auto &ids) { invertBlacklist(s, h, ids); }},
        {"删除客户", [](AppState &s, Host &h, const auto &ids) { deleteCustomers(s, h, ids); }},
        {"批量备注", [](AppState &s, Host &h, const auto &ids) { writeBatchRemark(s, h, ids, "已联系"); }},
    };
    const TempFolder work;
    const std::filesystem::path home = work.path() / "home";
    for (const auto &[name, command] : commands) {
        SCOPED_TRACE(name);
        // The whole command once: how many changes to files it makes, and the register it leaves.
        copyFolder(pristine, home);
        const KilledRun whole = runKilledAtChange(0, [&] { runCommand(home, command); });
        ASSERT_FALSE(whole.killed);
        ASSERT_GT(whole.changes, 0);
        const Restarted completed = restart(home);
        const std::string after = completed.rows;
        ASSERT_TRUE(after != before);
        ASSERT_TRUE(completed.rowsAfterUndo == before);

        int killedBefore = 0;
        for (const std::int64_t moment : killMoments(whole.changes, 12, 24)) {
            SCOPED_TRACE(moment);
            copyFolder(pristine, home);
            ASSERT_TRUE(runKilledAtChange(moment, [&] { runCommand(home, command); }).killed);
            const Restarted restarted = restart(home);
            ASSERT_TRUE(restarted.opened);
            if (restarted.rows == before) {
                ++killedBefore;
                // Nothing of the command is left to take back.
                EXPECT_EQ(restarted.messages,
                          std::vector<std::string>{"没有可以撤销的操作：导入或批量修改之后才能撤销。"});
            } else {
                // Not EXPECT_EQ: the rows of ten thousand customers would fill the log.
                ASSERT_TRUE(restarted.rows == after) << "half-changed";
                EXPECT_TRUE(restarted.rowsAfterUndo == before);
            }
        }
        EXPECT_GT(killedBefore, 0);
    }
}
