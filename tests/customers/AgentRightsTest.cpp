// An agent's login on a shared register, with the rights `kelvane-cli server-roles` grants: it adds,
// changes and imports, and is refused with a clear text what it may not do.
#include "customers/BulkCommands.h"
#include "customers/BuyerErasure.h"
#include "customers/CustomerEditor.h"
#include "import/OrderReportImport.h"
#include "store/Statement.h"
#include "store/TablePrivileges.h"
#include "store/UndoLog.h"
#include "store/disk/FileIo.h"
#include "support/AgentLogin.h"
#include "text/GbkCodec.h"

#include <gtest/gtest.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// Writes a report of one order by a buyer the register does not hold, so a successful import adds
// both a customer and an order. The order number is wrapped as ="9001" and the text is stored as
// GBK, so the import has to unwrap the one and decode the other.
std::filesystem::path orderReport(TestApp &app)
{
    const std::string text = "\"订单编号\",\"买家会员名\",\"买家支付宝账号\",\"总金额\",\"收货人姓名\",\"收货地址\","
                             "\"联系手机\",\"订单付款时间\",\"物流单号\",\"物流公司\",\"店铺名称\"\r\n"
                             "=\"9001\",\"新买家\",\"a@b.c\",\"10.00\",\"张三\",\"浙江省 杭州市 西湖区 路\",\"139\","
                             "\"2024-01-02 03:04:05\",\"No:1\",\"韵达\",\"小铺\"\r\n";
    const auto file = app.folder.path() / "orders.csv";
    FileIo::writeAll(file, utf8ToGbk(text));
    return file;
}

} // namespace

TEST(AgentRights, anAgentChangesAndImportsButIsToldItMayNotDelete)
{
    // Grants belong to a database server's logins; without a server there is nothing to test.
    SKIP_WITHOUT_SERVER();
    TestApp owner;
    const auto id = owner.addCustomer("buyer", "1", "", "false");
    owner.addOrder("buyer", "D1", 1, "2024-01-01", "地址");
    AgentLogin login(owner);
    TestApp &agent = login.connect();

    const TablePrivileges rights = tablePrivileges(agent.db());
    EXPECT_TRUE(rights.add);
    EXPECT_TRUE(rights.change);
    EXPECT_FALSE(rights.remove);
    EXPECT_TRUE(tablePrivileges(owner.db()).remove);

    EXPECT_FALSE(deleteCustomers(agent.state, agent.host, {id}));
    // The refusal is the only message, so the agent was not first asked to confirm a delete that
    // could not happen.
    EXPECT_EQ(agent.host.messageTexts(), std::vector<std::string>{"没有删除客户的权限。"});
    // Counted through the owner's connection, which shows what is stored in the register and not
    // just what the agent's session sees.
    EXPECT_EQ(owner.count("main_vexa"), 1);
    EXPECT_EQ(owner.count("vexa_com"), 1);

    // What an agent may do goes through, its undo records included.
    EXPECT_TRUE(invertBlacklist(agent.state, agent.host, {id}));
    EXPECT_EQ(importOrderReport(agent.state, agent.host, orderReport(agent)).anyFailed, false);
    EXPECT_EQ(agent.host.messageTexts().size(), 2u); // the delete's refusal and the invert's question
    Statement stored(owner.db(), "SELECT yn FROM main_vexa WHERE id=?");
    ASSERT_TRUE(stored.bind({id}));
    ASSERT_EQ(stored.step(), Statement::Step::Row);
    EXPECT_EQ(stored.text(0), "true");
    // D1 from the setup and 9001 from the report.
    EXPECT_EQ(owner.count("vexa_com"), 2);
}

// "彻底删除该客户" deletes: a login without the right is refused before the question; one granted it erases
// the copies every login's undo records hold, the owner's included.
TEST(AgentRights, onlyALoginThatMayDeleteErasesABuyerAndThenEveryLoginsCopiesGo)
{
    SKIP_WITHOUT_SERVER();
    TestApp owner;
    const auto id = owner.addCustomer("buyer", "1", "19987654321", "false");
    owner.addOrder("buyer", "D1", 1, "2024-01-01", "地址");
    // The owner's own change leaves an undo record holding a copy of the buyer's row. Without it
    // the later check on kelvane_undo_customer would have nothing to find.
    ASSERT_TRUE(invertBlacklist(owner.state, owner.host, {id}));
    AgentLogin login(owner);
    TestApp &agent = login.connect();

    EXPECT_FALSE(eraseCustomer(agent.state, agent.host, Buyer{"buyer", 0}));
    EXPECT_EQ(agent.host.messageTexts(), std::vector<std::string>{"没有删除客户的权限。"});
    EXPECT_EQ(owner.count("main_vexa"), 1);
    EXPECT_EQ(owner.count("kelvane_undo_customer"), 1);

    owner.server->run("GRANT DELETE ON main_vexa, vexa_com TO " + login.group());
    // Connects again after the grant, so the session that erases begins with the new right.
    TestApp &granted = login.connect();
    EXPECT_TRUE(eraseCustomer(granted.state, granted.host, Buyer{"buyer", 0}));
    EXPECT_EQ(owner.count("main_vexa"), 0);
    EXPECT_EQ(owner.count("vexa_com"), 0);
    EXPECT_EQ(owner.count("kelvane_undo_customer"), 0);
    // The owner's undo point goes with its only record; undoing it could otherwise bring the
    // erased buyer's data back.
    EXPECT_TRUE(listUndoPoints(owner.db()).empty());
}

TEST(AgentRights, aLoginWithoutTheRightToChangeIsToldSoByEveryCommandThatChanges)
{
    SKIP_WITHOUT_SERVER();
    TestApp owner;
    const auto id = owner.addCustomer("buyer", "1", "", "false", "旧备注");
    AgentLogin login(owner);
    // Revoked before the agent connects, so its session starts without the right. Only UPDATE is
    // taken away; the right to add rows stays.
    owner.server->run("REVOKE UPDATE ON main_vexa FROM " + login.group());
    TestApp &agent = login.connect();
    // Opening the editor needs no right to change: the form is filled here and the refusal comes
    // when it is saved.
    const EditorStart editor =
        startEditor(agent.db(), kEditorModeModify, SelectedCustomer{id, "1", "buyer", "", "", "", "", "旧备注", "-"});
    EditorForm form = editor.form;
    form.bs = "新备注";

    EXPECT_FALSE(invertBlacklist(agent.state, agent.host, {id}));
    // This command returns nothing, so its refusal shows only in the messages, where it is the
    // second of the four.
    writeBatchRemark(agent.state, agent.host, {id}, "批量");
    EXPECT_FALSE(saveCustomer(agent.db(), agent.host, editor.session, form));
    const ImportOutcome imported = importOrderReport(agent.state, agent.host, orderReport(agent));

    // One text per command, in the order they ran, and no question among them. The import has its
    // own wording because it does more than change customers.
    EXPECT_EQ(agent.host.messageTexts(), (std::vector<std::string>{"没有修改客户的权限。", "没有修改客户的权限。",
                                                                   "没有修改客户的权限。", "没有导入数据的权限。"}));
    EXPECT_EQ(imported.result, ImportOutcome::Result::Refused);
    // Both fields are joined into one value, so a change by any of the three editing commands
    // would show in a single comparison.
    Statement stored(owner.db(), "SELECT yn || '|' || bs FROM main_vexa");
    ASSERT_EQ(stored.step(), Statement::Step::Row);
    EXPECT_EQ(stored.text(0), "false|旧备注");
    // The import is refused as a whole: the agent could still add rows, but no order is stored
    // without the rest of its import.
    EXPECT_EQ(owner.count("vexa_com"), 0);
}
