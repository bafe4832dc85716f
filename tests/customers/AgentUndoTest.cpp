// "撤销" and "重做" with colleagues on a shared register: each agent's login takes back and puts back its own
// changes alone, never a colleague's, and changes nothing where a colleague changed the same rows since.
#include "customers/BulkCommands.h"
#include "customers/UndoHistory.h"
#include "import/OrderReportImport.h"
#include "store/Statement.h"
#include "store/TablePrivileges.h"
#include "store/disk/FileIo.h"
#include "support/AgentLogin.h"
#include "text/GbkCodec.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// An order report of `rows` new buyers, 顾客<first> on.
std::filesystem::path report(TestApp &app, const std::string &name, int first, int rows)
{
    std::string text = "\"订单编号\",\"买家会员名\",\"买家支付宝账号\",\"联系手机\",\"收货人姓名\"\r\n";
    for (int i = first; i < first + rows; ++i)
        text += "=\"" + std::to_string(800000 + i) + "\",\"顾客" + std::to_string(i) + "\",\"z@z\",\"139\",\"王\"\r\n";
    const auto file = app.folder.path() / name;
    FileIo::writeAll(file, utf8ToGbk(text));
    return file;
}

void import(TestApp &app, int first, int rows)
{
    const ImportOutcome outcome = importOrderReport(app.state, app.host, report(app, "orders.csv", first, rows));
    ASSERT_EQ(outcome.result, ImportOutcome::Result::Finished);
}

// The buyers stored, as every program sees them.
std::vector<std::string> accounts(TestApp &app)
{
    std::vector<std::string> list;
    Statement query(app.db(), "SELECT ww FROM main_vexa ORDER BY ww");
    while (query.step() == Statement::Step::Row)
        list.push_back(query.text(0));
    return list;
}

std::vector<std::string> buyers(std::initializer_list<int> firsts, int rows)
{
    std::vector<std::string> list;
    for (const int first : firsts) {
        for (int i = first; i < first + rows; ++i)
            list.push_back("顾客" + std::to_string(i));
    }
    std::sort(list.begin(), list.end());
    return list;
}

// What the login may take back, oldest first, as the undo names it.
std::vector<std::string> undoable(TestApp &app)
{
    std::vector<std::string> list;
    for (const UndoPoint &point : listUndoPoints(app.db()))
        list.push_back(point.label + (point.undoneTime.empty() ? "" : "（已撤销）"));
    return list;
}

// Two agents' programs on the owner's register, each allowed to delete, as the owner may grant.
struct TwoAgents {
    explicit TwoAgents(TestApp &owner) : loginA(owner, "agent_a"), loginB(owner, "agent_b")
    {
        for (const auto *login : {&loginA, &loginB})
            owner.server->run("GRANT DELETE ON main_vexa, vexa_com TO " + login->group());
    }
    AgentLogin loginA, loginB;
    TestApp &a = loginA.connect();
    TestApp &b = loginB.connect();
};

} // namespace

TEST(AgentUndo, eachAgentTakesBackItsOwnLastChangeAloneAndPutsItBack)
{
    SKIP_WITHOUT_SERVER();
    TestApp owner;
    TwoAgents agents(owner);
    import(agents.a, 0, 5);
    import(agents.b, 100, 5);
    const std::string questionOfA =
        "确定要撤销「导入订单报表」（" + listUndoPoints(agents.a.db()).back().time + "）吗？";

    ASSERT_TRUE(undoLastChange(agents.a.state, agents.a.host));

    EXPECT_EQ(agents.a.host.messageTexts().front().substr(0, questionOfA.size()), questionOfA);
    EXPECT_EQ(accounts(owner), buyers({100}, 5));
    EXPECT_EQ(undoable(agents.a), std::vector<std::string>{"导入订单报表（已撤销）"});
    EXPECT_EQ(undoable(agents.b), std::vector<std::string>{"导入订单报表"});
    // The owner made no change: nothing of the agents' is offered to it.
    EXPECT_FALSE(undoLastChange(owner.state, owner.host));
    EXPECT_EQ(owner.host.messageTexts(), std::vector<std::string>{"没有可以撤销的操作：导入或批量修改之后才能撤销。"
                                                                  "每个客服只能撤销自己的操作。"});

    // A's import put back, then B's own import taken back: A has nothing to put back, B's is its own.
    ASSERT_TRUE(redoLastUndo(agents.a.state, agents.a.host));
    EXPECT_EQ(accounts(owner), buyers({0, 100}, 5));
    ASSERT_TRUE(undoLastChange(agents.b.state, agents.b.host));
    EXPECT_EQ(accounts(owner), buyers({0}, 5));
    EXPECT_EQ(undoable(agents.a), std::vector<std::string>{"导入订单报表"});
    EXPECT_FALSE(redoLastUndo(agents.a.state, agents.a.host));
    EXPECT_EQ(agents.a.host.messageTexts().back(),
              std::string(kNothingToRedoText) + "每个客服只能重做自己撤销的操作。");
    EXPECT_EQ(accounts(owner), buyers({0}, 5));
}

// A colleague's change to rows of the agent's last change, made after it: the undo would lose it, so it
// refuses; once the colleague has taken back their own change, it goes through.
TEST(AgentUndo, aColleaguesChangeToTheSameRowsSinceMakesTheUndoRefuseAndChangeNothing)
{
    SKIP_WITHOUT_SERVER();
    TestApp owner;
    TwoAgents agents(owner);
    import(agents.a, 0, 3);
    const std::string timeOfA = listUndoPoints(agents.a.db()).back().time;
    Statement first(owner.db(), "SELECT id FROM main_vexa WHERE ww = '顾客0'");
    ASSERT_EQ(first.step(), Statement::Step::Row);
    // The report's buyers share a phone: B changes the one customer alone.
    agents.b.host.answerNext(MessageResult::Yes);
    agents.b.host.answerNext(MessageResult::No);
    ASSERT_TRUE(invertBlacklist(agents.b.state, agents.b.host, {first.integer(0)}));
    const std::vector<std::string> stored = accounts(owner);

    EXPECT_FALSE(undoLastChange(agents.a.state, agents.a.host));

    EXPECT_EQ(agents.a.host.messageTexts().back(),
              "撤销失败，数据没有任何改动：「导入订单报表」（" + timeOfA +
                  "）改动过的记录中，有 1 条之后又被修改或删除了；撤销会丢掉这些修改。");
    EXPECT_EQ(accounts(owner), stored);
    EXPECT_EQ(undoable(agents.a), std::vector<std::string>{"导入订单报表"});

    ASSERT_TRUE(undoLastChange(agents.b.state, agents.b.host));
    ASSERT_TRUE(undoLastChange(agents.a.state, agents.a.host));
    EXPECT_EQ(owner.count("main_vexa"), 0);
    EXPECT_EQ(owner.count("vexa_com"), 0);
}

// Each login keeps its own last three changes: a busy colleague's imports never push them out.
TEST(AgentUndo, theLastThreeChangesOfEachLoginAreKept)
{
    SKIP_WITHOUT_SERVER();
    TestApp owner;
    TwoAgents agents(owner);
    import(agents.b, 100, 1);
    import(agents.b, 101, 1);
    for (int i = 0; i < 5; ++i)
        import(agents.a, i, 1);
    import(owner, 200, 1);

    const std::vector<std::string> three(3, "导入订单报表");
    EXPECT_EQ(undoable(agents.a), three);
    EXPECT_EQ(undoable(agents.b), (std::vector<std::string>{"导入订单报表", "导入订单报表"}));
    EXPECT_EQ(undoable(owner), std::vector<std::string>{"导入订单报表"});
    // B's newest is still its own second import, and the undo after it takes back B's first, past A's.
    ASSERT_TRUE(undoLastChange(agents.b.state, agents.b.host));
    EXPECT_EQ(accounts(owner), buyers({0, 1, 2, 3, 4, 100, 200}, 1));
    ASSERT_TRUE(undoLastChange(agents.b.state, agents.b.host));
    EXPECT_EQ(accounts(owner), buyers({0, 1, 2, 3, 4, 200}, 1));
}

// An agent's login, granted everything on the undo tables, tries to make the owner's undo delete the owner's
// customers and to take the owner's undo away: the server itself keeps each login's records its own.
TEST(AgentUndo, noGrantLetsAnAgentForgeOrDeleteAnotherLoginsUndoPoint)
{
    SKIP_WITHOUT_SERVER();
    TestApp owner;
    for (int i = 0; i < 100; ++i)
        owner.addCustomer("老顾客" + std::to_string(i));
    import(owner, 0, 3);
    const std::vector<std::string> stored = accounts(owner);
    const UndoPoint ownersPoint = listUndoPoints(owner.db()).back();
    Statement who(owner.db(), "SELECT session_user");
    ASSERT_EQ(who.step(), Statement::Step::Row);
    const std::string ownerLogin = who.text(0);
    AgentLogin login(owner);
    owner.server->run("GRANT ALL ON kelvane_undo_point, kelvane_undo_customer, kelvane_undo_order TO " + login.group());
    CustomerDatabase &agent = login.connect().db();

    // A point in the owner's name, and records of the owner's customers under the owner's newest point.
    EXPECT_FALSE(agent.execute("INSERT INTO kelvane_undo_point (id, label, time, login) VALUES "
                               "(nextval('kelvane_undo_point_id'), '导入订单报表', '2027-01-03 12:58:00', ?)",
                               {ownerLogin}));
    agent.execute("INSERT INTO kelvane_undo_customer (point, batch, step, id, old_row, new_row) SELECT ?, 1, "
                  "nextval('kelvane_undo_step'), m.id, NULL, m FROM main_vexa m WHERE m.id <= 100",
                  {ownersPoint.id});
    agent.execute("INSERT INTO kelvane_undo_customer (point, batch, step, id, old_row, new_row, login) SELECT ?, 1, "
                  "nextval('kelvane_undo_step'), m.id, NULL, m, ? FROM main_vexa m WHERE m.id <= 100",
                  {ownersPoint.id, ownerLogin});
    // The owner's points deleted or marked undone.
    agent.execute("DELETE FROM kelvane_undo_point WHERE login = ?", {ownerLogin});
    agent.execute("UPDATE kelvane_undo_point SET undone_time = '2027-01-03 13:00:00' WHERE login = ?", {ownerLogin});
    agent.execute("DELETE FROM kelvane_undo_customer WHERE point = ?", {ownersPoint.id});

    // The owner's undo is still there and takes back the owner's import alone.
    EXPECT_EQ(undoable(owner), std::vector<std::string>{"导入订单报表"});
    ASSERT_TRUE(undoLastChange(owner.state, owner.host));
    EXPECT_EQ(owner.host.messageTexts().front().rfind("确定要撤销「导入订单报表」（" + ownersPoint.time + "）", 0), 0u);
    const std::vector<std::string> imported = buyers({0}, 3);
    std::vector<std::string> before;
    std::set_difference(stored.begin(), stored.end(), imported.begin(), imported.end(), std::back_inserter(before));
    EXPECT_EQ(accounts(owner), before);
    EXPECT_EQ(before.size(), 100u);
}

// The owner takes back an import, a colleague imports some of the same buyers and orders, and the owner
// does the import again: that would store each of them twice, so it refuses and changes nothing.
TEST(AgentUndo, aRedoAfterAColleagueStoredTheSameBuyersRefusesAndStoresNothingTwice)
{
    SKIP_WITHOUT_SERVER();
    TestApp owner;
    TwoAgents agents(owner);
    import(owner, 0, 300);
    import(agents.a, 5000, 100);
    ASSERT_TRUE(undoLastChange(owner.state, owner.host));
    std::string every3rd = "\"订单编号\",\"买家会员名\",\"买家支付宝账号\",\"联系手机\",\"收货人姓名\"\r\n";
    for (int i = 0; i < 300; i += 3)
        every3rd +=
            "=\"" + std::to_string(800000 + i) + "\",\"顾客" + std::to_string(i) + "\",\"z@z\",\"139\",\"王\"\r\n";
    const auto subset = agents.a.folder.path() / "b.csv";
    ASSERT_TRUE(FileIo::writeAll(subset, utf8ToGbk(every3rd)));
    ASSERT_EQ(importOrderReport(agents.a.state, agents.a.host, subset).result, ImportOutcome::Result::Finished);
    const std::vector<std::string> stored = accounts(owner);
    const std::int64_t orders = owner.count("vexa_com");

    EXPECT_FALSE(redoLastUndo(owner.state, owner.host));

    const std::string refusal = owner.host.messageTexts().back();
    EXPECT_EQ(refusal.rfind("重做失败，数据没有任何改动：「导入订单报表」", 0), 0u) << refusal;
    EXPECT_NE(refusal.find("有 200 条的淘宝账号或订单编号已被其他记录占用"), std::string::npos) << refusal;
    EXPECT_EQ(accounts(owner), stored);
    EXPECT_EQ(owner.count("vexa_com"), orders);
    EXPECT_EQ(undoable(owner), std::vector<std::string>{"导入订单报表（已撤销）"});
}

// A register set up by an earlier version, whose undo records anyone could have written in anyone's name.
// An agent's login may not upgrade it: the agent works on and is told why it cannot undo yet; once the owner
// has connected, each agent takes back its own changes from then on, and nobody the changes recorded before
// (whose they were cannot be known).
TEST(AgentUndo, onAnEarlierRegisterAnAgentWorksAndMayUndoOnceTheOwnerHasConnected)
{
    SKIP_WITHOUT_SERVER();
    // The version before this one, whose points named their login, and one before that.
    for (const bool pointsNameLogins : {true, false}) {
        TestApp owner;
        owner.server->makeEarlierUndoLayout(pointsNameLogins);
        TwoAgents agents(owner);
        import(agents.a, 0, 2);

        EXPECT_FALSE(tablePrivileges(agents.a.db()).undoOwn) << pointsNameLogins;
        EXPECT_FALSE(undoLastChange(agents.a.state, agents.a.host));
        EXPECT_EQ(agents.a.host.messageTexts(), std::vector<std::string>{kUndoNeedsOwnerText});
        EXPECT_EQ(accounts(owner), buyers({0}, 2));

        owner.state.database.close();
        ASSERT_TRUE(openDatabaseAtStart(owner.state, owner.host));

        EXPECT_TRUE(tablePrivileges(agents.a.db()).undoOwn) << pointsNameLogins;
        EXPECT_TRUE(undoable(agents.a).empty());
        EXPECT_TRUE(undoable(owner).empty());
        import(agents.b, 100, 2);
        import(agents.a, 200, 2);
        ASSERT_TRUE(undoLastChange(agents.a.state, agents.a.host));
        EXPECT_EQ(accounts(owner), buyers({0, 100}, 2));
        // The server itself now keeps the agents apart.
        EXPECT_FALSE(agents.b.db().execute("INSERT INTO kelvane_undo_point (id, label, time, login) VALUES "
                                           "(nextval('kelvane_undo_point_id'), '导入订单报表', '2027-01-03', ?)",
                                           {agents.loginA.agent.state.databaseServer.substr(
                                               agents.loginA.agent.state.databaseServer.rfind('=') + 1)}));
    }
}
