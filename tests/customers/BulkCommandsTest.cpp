/*
 * Runs the commands that work on a selection of customers (turning the blacklist flag, writing one
 * remark, deleting, copying a field) against a fresh register, then reads the tables directly to
 * see what was stored. The test host stands in for the window: it records messages, status texts,
 * progress, clipboard and refill requests, and says yes to a question unless an answer was queued
 * beforehand with answerNext. Queued answers are used in the order the questions come, so they
 * must be set before the command runs. Failures are produced in the database itself, for one
 * account or for all writes, to check that a command keeps the other customers' changes and
 * reports once.
 */
#include "customers/BulkCommands.h"
#include "customers/LinkedFlags.h"
#include "list/CustomerRow.h"
#include "store/Statement.h"
#include "support/DatabaseFaults.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// Reads the rows by SQL, apart from the list the commands refill. Ordering by id gives the order
// in which a test added its customers, so tests may use positions such as rows[0]. The selected
// columns must stay in the order of CustomerRow's fields, as they are filled by position.
std::vector<CustomerRow> storedCustomers(TestApp &app)
{
    std::vector<CustomerRow> rows;
    Statement query(app.db(), "SELECT id, qq, ww, zfb, tel, xm, wx, yn, bs FROM main_vexa ORDER BY id");
    while (query.step() == Statement::Step::Row) {
        rows.push_back({query.integer(0), query.text(1), query.text(2), query.text(3), query.text(4), query.text(5),
                        query.text(6), query.text(7), query.text(8)});
    }
    return rows;
}

std::vector<std::int64_t> storedIds(TestApp &app)
{
    std::vector<std::int64_t> ids;
    for (const CustomerRow &row : storedCustomers(app))
        ids.push_back(row.id);
    return ids;
}

// An id that is no longer stored gives a row with empty fields, so a comparison with a real value
// fails instead of stopping the test.
CustomerRow storedCustomer(TestApp &app, std::int64_t id)
{
    for (const CustomerRow &row : storedCustomers(app)) {
        if (row.id == id)
            return row;
    }
    return {};
}

std::vector<std::string> orderNumbers(TestApp &app)
{
    std::vector<std::string> numbers;
    Statement query(app.db(), "SELECT ddh FROM vexa_com ORDER BY id");
    while (query.step() == Statement::Step::Row)
        numbers.push_back(query.text(0));
    return numbers;
}

// Makes every change of the customer with this account fail, the way `raise` fails a statement:
// ABORT undoes the statement, ROLLBACK ends the whole transaction.
void failChangesOf(TestApp &app, const std::string &account, const std::string &raise)
{
    // Both events are covered because the flag and the remark are updates while removing a
    // customer is a delete. The account is put into the SQL condition as it is, so it must not
    // contain a quote.
    for (const char *event : {"UPDATE", "DELETE"}) {
        const std::string name = std::string("refuse_") + event;
        ASSERT_TRUE(refuseChanges(app.db(), name, event, "main_vexa", "old.ww='" + account + "'", raise));
    }
}

// The tests run with each kind because they leave a transaction in different states. In SQLite,
// FAIL stops the statement but keeps the rows it had already changed, unlike the other two.
const std::vector<std::string> kRaiseKinds = {"ABORT", "ROLLBACK", "FAIL"};

} // namespace

TEST(InvertBlacklist, flipsEachSelectedCustomerAndRefillsTheList)
{
    TestApp app;
    const auto black = app.addCustomer("black", "", "", "true");
    const auto plain = app.addCustomer("plain", "", "", "false");
    const auto unset = app.addCustomer("unset");
    const auto other = app.addCustomer("other", "", "", "true");
    // "other" is left out of the selection to show that an unselected blacklisted customer keeps
    // its flag.
    const std::vector<std::int64_t> selected = {black, plain, unset};

    EXPECT_TRUE(invertBlacklist(app.state, app.host, selected));

    // These customers have no phone or Alipay account in common, so the one question is not
    // followed by an offer to take linked accounts along.
    EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"是否转置选择好的这3个黑名单设置？"});
    EXPECT_EQ(app.host.messages()[0].caption, "lumora提醒您：");
    EXPECT_EQ(storedCustomer(app, black).yn, "false");
    EXPECT_EQ(storedCustomer(app, plain).yn, "true");
    // A flag that was never set counts as not blacklisted, so turning it gives "true".
    EXPECT_EQ(storedCustomer(app, unset).yn, "true");
    EXPECT_EQ(storedCustomer(app, other).yn, "true");
    EXPECT_EQ(app.host.listFillRequests(), 1);
}

TEST(BulkCommands, sayingNoChangesNothing)
{
    TestApp app;
    const auto id = app.addCustomer("buyer", "", "", "true");
    app.addOrder("buyer", "D1");
    const auto selected = storedIds(app);

    // One answer serves one question; the second command needs its own, or it would get the
    // default yes and delete the buyer.
    app.host.answerNext(MessageResult::No);
    EXPECT_FALSE(invertBlacklist(app.state, app.host, selected));
    app.host.answerNext(MessageResult::No);
    EXPECT_FALSE(deleteCustomers(app.state, app.host, selected));

    EXPECT_EQ(storedCustomer(app, id).yn, "true");
    EXPECT_EQ(orderNumbers(app), std::vector<std::string>{"D1"});
    EXPECT_EQ(app.host.listFillRequests(), 0);
}

TEST(BulkCommands, questionsDefaultToNoAndNameALargeSelectionInBold)
{
    struct Case {
        bool invert;
        std::size_t selected;
        std::string question;
        bool bold;
    };
    // The number turns bold above 1000: 1000 is still plain and 1001 is marked. The same limit
    // holds for both commands.
    const Case cases[] = {
        {true, 3, "是否转置选择好的这3个黑名单设置？", false},
        {true, 1000, "是否转置选择好的这1000个黑名单设置？", false},
        {true, 196000, "是否转置选择好的这<b>196000</b>个黑名单设置？", true},
        {false, 1000, "您确定要删除选择好的这1000个客户吗？", false},
        {false, 1001, "您确定要删除选择好的这<b>1001</b>个客户吗？", true},
    };
    for (const Case &c : cases) {
        TestApp app;
        app.host.answerNext(MessageResult::No);
        // The vector holds that many zero ids and the register is empty. Only the size matters,
        // since the answer no ends the command before any customer is changed.
        const std::vector<std::int64_t> selected(c.selected);
        EXPECT_FALSE(c.invert ? invertBlacklist(app.state, app.host, selected)
                              : deleteCustomers(app.state, app.host, selected));
        ASSERT_EQ(app.host.messages().size(), 1u);
        const ShownMessage shown = app.host.messages()[0];
        EXPECT_EQ(shown.text, c.question);
        EXPECT_EQ(shown.style & MessageStyle::ButtonMask, MessageStyle::YesNo);
        EXPECT_TRUE(shown.style & MessageStyle::DefaultButton2) << c.question; // Enter says no
        EXPECT_EQ((shown.style & MessageStyle::BoldMarks) != 0, c.bold) << c.question;
    }
}

TEST(BulkCommands, withoutSelectionEachRefusesWithItsMessage)
{
    struct Case {
        const char *message;
        std::function<bool(TestApp &)> run;
    };
    const std::vector<std::int64_t> none;
    // The remark is represented by the check made before its text is typed, because
    // writeBatchRemark itself returns nothing. The lambdas refer to `none`, which must outlive the
    // loop below.
    const std::vector<Case> cases = {
        {"请先选择一个客户再操作！", [&](TestApp &app) { return invertBlacklist(app.state, app.host, none); }},
        {"至少选择一个客户才能删除！", [&](TestApp &app) { return deleteCustomers(app.state, app.host, none); }},
        {"至少需要选择一个客户才可以添加备注！", [&](TestApp &app) { return canStartBatchRemark(app.host, none); }},
        {"请先选择一个记录再操作！",
         [&](TestApp &app) { return copyField(app.state, app.host, none, kCopyFieldItems[0]); }},
    };
    for (const Case &c : cases) {
        TestApp app;
        app.addCustomer("buyer", "", "", "true", "note");
        EXPECT_FALSE(c.run(app));
        ASSERT_EQ(app.host.messages().size(), 1u);
        EXPECT_EQ(app.host.messages()[0].text, c.message);
        EXPECT_EQ(app.host.messages()[0].caption, "lumora提醒您：");
        // Nothing may happen besides the message: an emptied or overwritten clipboard would cost
        // the user what they had copied.
        EXPECT_TRUE(app.host.clipboard().empty());
        EXPECT_EQ(app.host.listFillRequests(), 0);
        EXPECT_EQ(storedCustomers(app)[0].yn, "true");
    }
}

TEST(DeleteCustomers, removesCustomersWithEveryOrderOfTheirAccountOnly)
{
    TestApp app;
    app.addCustomer("gone");
    app.addCustomer("kept");
    app.addCustomer("gone too");
    app.addOrder("gone", "G1");
    app.addOrder("kept", "K1");
    app.addOrder("gone", "G2");
    app.addOrder("gone too", "T1");
    app.addOrder("GONE", "U1"); // another account: the link is the exact text
    // Taken before the delete, as the ids are needed for the selection. Positions 0 and 2 are
    // "gone" and "gone too".
    auto all = storedCustomers(app);
    const std::vector<std::int64_t> selected = {all[0].id, all[2].id};

    EXPECT_TRUE(deleteCustomers(app.state, app.host, selected));

    EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"您确定要删除选择好的这2个客户吗？"});
    ASSERT_EQ(storedCustomers(app).size(), 1u);
    EXPECT_EQ(storedCustomers(app)[0].ww, "kept");
    // G1, G2 and T1 go with their accounts. K1 belongs to the customer that stays, and U1 to an
    // account that differs in case.
    EXPECT_EQ(orderNumbers(app), (std::vector<std::string>{"K1", "U1"}));
    EXPECT_EQ(app.host.listFillRequests(), 1);
}

TEST(BulkCommands, oneFailingCustomerGetsItsMessageAndTheOthersAreDone)
{
    for (const std::string &raise : kRaiseKinds) {
        SCOPED_TRACE(raise);
        TestApp app;
        app.addCustomer("first");
        app.addCustomer("bad", "", "", "true", "old");
        app.addCustomer("last");
        app.addOrder("bad", "B1");
        app.addOrder("last", "L1");
        // The failing customer stands between two good ones, so the test shows both that earlier
        // work is kept and that later work is still done. With ROLLBACK everything in the open
        // transaction is lost, so "first" must be stored again or apart from "bad".
        failChangesOf(app, "bad", raise);
        const auto selected = storedIds(app);

        // The command still returns true: it ran and changed others, and the failure is told by a
        // message.
        EXPECT_TRUE(invertBlacklist(app.state, app.host, selected));
        writeBatchRemark(app.state, app.host, selected, "new");
        EXPECT_TRUE(deleteCustomers(app.state, app.host, selected));

        // Five messages for three commands: two questions, and one failure from each command. The
        // remark asks nothing, and the delete's failure text does not name the customer.
        EXPECT_EQ(app.host.messageTexts(),
                  (std::vector<std::string>{"是否转置选择好的这3个黑名单设置？", "设置bad失败，请稍候再重试！",
                                            "修改 bad 的备注失败！请稍后再重试。", "您确定要删除选择好的这3个客户吗？",
                                            "操作失败！"}));
        const auto left = storedCustomers(app);
        // Only "bad" is left, and with its old flag, remark and order, so none of the three failed
        // changes was stored in part.
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].ww, "bad");
        EXPECT_EQ(left[0].yn, "true");
        EXPECT_EQ(left[0].bs, "old");
        EXPECT_EQ(orderNumbers(app), std::vector<std::string>{"B1"});
    }
}

TEST(DeleteCustomers, aCustomerWhoseOrdersCannotBeDeletedKeepsItselfAndItsOrders)
{
    for (const std::string &raise : kRaiseKinds) {
        SCOPED_TRACE(raise);
        TestApp app;
        app.addCustomer("bad");
        app.addCustomer("last");
        app.addOrder("bad", "B1");
        app.addOrder("bad", "B2");
        app.addOrder("last", "L1");
        // The customer's own delete succeeds; the delete of its orders that follows it fails.
        ASSERT_TRUE(refuseChanges(app.db(), "refuse_orders", "DELETE", "vexa_com", "old.ww='bad'", raise));

        EXPECT_TRUE(deleteCustomers(app.state, app.host, storedIds(app)));

        const auto left = storedCustomers(app);
        // "last" is deleted with L1. "bad" is back although its own delete had succeeded, because
        // a customer and its orders go together or not at all; orders without their customer would
        // be out of reach.
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].ww, "bad");
        EXPECT_EQ(orderNumbers(app), (std::vector<std::string>{"B1", "B2"}));
        EXPECT_EQ(app.host.messageTexts().back(), "操作失败！");
    }
}

TEST(BulkCommands, changesOfTheOthersAreStoredBeforeTheFailingOneIsReported)
{
    for (const std::string &raise : kRaiseKinds) {
        SCOPED_TRACE(raise);
        TestApp app;
        app.addCustomer("first");
        app.addCustomer("bad");
        app.addCustomer("last");
        failChangesOf(app, "bad", raise);

        // All three are selected in id order, so rows[0] was changed before the failure and
        // rows[2] after it.
        writeBatchRemark(app.state, app.host, storedIds(app), "vip");

        const auto rows = storedCustomers(app);
        EXPECT_EQ(rows[0].bs, "vip");
        EXPECT_EQ(rows[1].bs, "");
        EXPECT_EQ(rows[2].bs, "vip");
    }
}

TEST(BulkCommands, aDatabaseThatRefusesEveryWriteStopsEachCommandWithOneMessage)
{
    // A message per customer would be as many boxes to close, one after the other, over a whole register.
    TestApp app;
    app.addCustomer("a");
    app.addCustomer("b");
    app.addCustomer("c", "", "", "", "old");
    app.addOrder("a", "A1");
    const auto selected = storedIds(app);
    ASSERT_TRUE(refuseWrites(app.db(), true));
    // The shared beginning of the three refusals. It ends with the opening bracket, and each
    // expected text below continues with the command's name.
    const std::string refused = faultMessage(refusedWritesFault()) + "\r\n「";

    EXPECT_TRUE(invertBlacklist(app.state, app.host, selected));
    writeBatchRemark(app.state, app.host, selected, "x");
    // Checked before the delete runs, because lastStatus gives only the latest text of that part
    // of the status bar.
    EXPECT_EQ(app.host.lastStatus(1), "批量备注完成：已修改 0 个客户的备注，失败 3 个。");
    EXPECT_TRUE(deleteCustomers(app.state, app.host, selected));

    // One refusal per command stands for all three customers, where a single failing customer
    // would be named on its own. The two questions still come first, since the refused write is
    // met only after the yes.
    EXPECT_EQ(app.host.messageTexts(),
              (std::vector<std::string>{
                  "是否转置选择好的这3个黑名单设置？", refused + "黑白名单」没有完成，选择的 3 个客户都没有改动。",
                  refused + "批量备注」没有完成，选择的 3 个客户都没有改动。", "您确定要删除选择好的这3个客户吗？",
                  refused + "删除客户」没有完成，选择的 3 个客户都没有改动。"}));
    const auto rows = storedCustomers(app);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].yn, "");
    EXPECT_EQ(rows[2].bs, "old");
    EXPECT_EQ(orderNumbers(app), std::vector<std::string>{"A1"});
}

TEST(BulkCommands, eachCommandMovesTheProgressBarCustomerByCustomerAndHidesItAtTheEnd)
{
    // Over a whole large register a command takes minutes: the bar shows it is under way, and the status bar
    // beside it what runs (the bar alone showed "40%" and no word of it).
    struct Command {
        const char *name;
        std::function<void(TestApp &, const std::vector<std::int64_t> &)> run;
        const char *running;
    };
    const Command commands[] = {
        {"黑白名单", [](TestApp &app, const auto &ids) { invertBlacklist(app.state, app.host, ids); },
         "正在修改 3 个客户的黑白名单，请稍候……"},
        {"批量备注", [](TestApp &app, const auto &ids) { writeBatchRemark(app.state, app.host, ids, "x"); },
         "正在给 3 个客户写入备注，请稍候……"},
        {"删除客户", [](TestApp &app, const auto &ids) { deleteCustomers(app.state, app.host, ids); },
         "正在删除 3 个客户及其订单，请稍候……"},
    };
    for (const auto &[name, run, running] : commands) {
        SCOPED_TRACE(name);
        TestApp app;
        app.addCustomer("a");
        app.addCustomer("b");
        app.addCustomer("c");
        // An order of "b" adds no step: the bar counts customers, so a delete also takes three
        // steps.
        app.addOrder("b", "B1");

        run(app, storedIds(app));

        using Step = std::pair<std::int64_t, std::int64_t>;
        // One step after each customer, done and total; the closing {0, 0} is what hides the bar.
        EXPECT_EQ(app.host.progressSteps(), (std::vector<Step>{{1, 3}, {2, 3}, {3, 3}, {0, 0}}));
        std::vector<std::string> part1;
        for (const StatusText &status : app.host.statusTexts()) {
            if (status.part == 1)
                part1.push_back(status.text);
        }
        ASSERT_FALSE(part1.empty());
        // Only the first text in this part is the running one; later texts may replace it, so the
        // last status would not do here.
        EXPECT_EQ(part1.front(), running);
        // The refill or the command's result takes its place.
        EXPECT_GT(app.host.listFillRequests(), 0);
    }
}

TEST(BatchRemark, writesTheSameRemarkIntoEverySelectedCustomerOnly)
{
    struct Case {
        const char *typed;
        const char *stored;
    };
    // Line breaks are kept. In the second case the comma, equals sign and apostrophes are replaced
    // by full-width or typographic forms and the double quotes are dropped, while the space stays.
    // An empty remark is valid and clears the old one.
    const Case cases[] = {
        {"老客户\r\n包邮", "老客户\r\n包邮"},
        {"VIP, \"A\"='1'", "VIP， A〓’1’"},
        {"", ""},
    };
    for (const Case &c : cases) {
        TestApp app;
        app.addCustomer("one", "", "", "", "before");
        app.addCustomer("two", "", "", "", "before");
        app.addCustomer("three", "", "", "", "before");
        const auto all = storedCustomers(app);

        writeBatchRemark(app.state, app.host, {all[0].id, all[2].id}, c.typed);

        const auto rows = storedCustomers(app);
        EXPECT_EQ(rows[0].bs, c.stored);
        EXPECT_EQ(rows[1].bs, "before");
        EXPECT_EQ(rows[2].bs, c.stored);
        // No question comes before writing, unlike the other two changing commands; the result is
        // told in the status bar alone.
        EXPECT_TRUE(app.host.messages().empty());
        EXPECT_EQ(app.host.listFillRequests(), 1);
        EXPECT_EQ(app.host.lastStatus(1), "批量备注完成：已修改 2 个客户的备注。");
    }
}

// Fills all the text columns, including those the tests leave unset elsewhere. The id in `row` is
// ignored: the database gives a new one, which is returned for use in a selection. A failed insert
// is recorded with EXPECT, as ASSERT cannot be used in a function that returns a value.
std::int64_t addCustomerRow(TestApp &app, const CustomerRow &row)
{
    EXPECT_TRUE(app.db().execute("INSERT INTO main_vexa (qq, ww, zfb, tel, xm, wx, yn, bs) VALUES (?,?,?,?,?,?,?,?)",
                                 {row.qq, row.ww, row.zfb, row.tel, row.xm, row.wx, row.yn, row.bs}));
    return app.db().lastInsertRowId();
}

TEST(CopyField, putsOneLinePerSelectedCustomerInListOrderAndNamesTheField)
{
    struct Case {
        std::size_t item;
        const char *clipboard;
        const char *name;
    };
    // The lines follow the order of the ids passed, here third, second, first, and not the order
    // of storage. The empty second customer keeps its blank line, so line n always belongs to the
    // nth selected customer. No line break follows the last value.
    const Case cases[] = {
        {0, "1380003\r\n\r\n1380001", "手机号"}, {1, "ww3\r\n\r\nww1", "淘宝账号"}, {2, "z3\r\n\r\nz1", "支付宝账号"},
        {3, "333\r\n\r\n111", "QQ号"},           {4, "wx3\r\n\r\nwx1", "微信号"},   {5, "李四\r\n\r\n张三", "姓名"},
    };
    for (const Case &c : cases) {
        TestApp app;
        const auto first = addCustomerRow(app, {0, "111", "ww1", "z1", "1380001", "张三", "wx1", "true", "b1"});
        const auto second = addCustomerRow(app, {0, "", "", "", "", "", "", "", ""});
        const auto third = addCustomerRow(app, {0, "333", "ww3", "z3", "1380003", "李四", "wx3", "", "b3"});
        EXPECT_TRUE(copyField(app.state, app.host, {third, second, first}, kCopyFieldItems[c.item]));
        // The whole text is put on the clipboard in one go; a write per customer would leave only
        // the last one to paste.
        EXPECT_EQ(app.host.clipboard(), std::vector<std::string>{c.clipboard});
        EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{std::string("所选择的3个记录已经复制好") + c.name +
                                                                    "了！\r\n\r\n请在需要处粘贴即可。"});
    }
}

TEST(CopyField, allEmptyFieldsStillCopyAndReport)
{
    TestApp app;
    // On a server, as a register of an earlier version holds it: its own keys refuse a second row.
    if (app.server)
        app.server->dropUniqueKeys();
    const auto first = addCustomerRow(app, {});
    const auto second = addCustomerRow(app, {});
    EXPECT_TRUE(copyField(app.state, app.host, {first, second}, kCopyFieldItems[3]));
    // Two empty values are joined by one line break, so the text is not empty and the copy is
    // reported for 2 records.
    EXPECT_EQ(app.host.clipboard(), std::vector<std::string>{"\r\n"});
    EXPECT_EQ(app.host.messageTexts(),
              std::vector<std::string>{"所选择的2个记录已经复制好QQ号了！\r\n\r\n请在需要处粘贴即可。"});
}

TEST(BulkCommands, invertAndRemarkTakeTheRowsAsStoredWhenTheyRunAndCountWhatTheyChanged)
{
    struct Case {
        const char *name;
        std::function<void(TestApp &, const std::vector<std::int64_t> &)> run;
        std::vector<std::string> yn, bs; // of "a" and "b" afterwards
        const char *status;
    };
    // "b" tells the two ways apart: it was "false" when selected and is "true" when the command
    // runs. Turning the stored value gives "false"; writing the opposite of the selected value
    // would give "true". The remark replaces the colleague's text but leaves the colleague's flag
    // alone.
    const Case cases[] = {
        {"invert",
         [](TestApp &app, const std::vector<std::int64_t> &selected) {
             EXPECT_TRUE(invertBlacklist(app.state, app.host, selected));
         },
         {"true", "false"},
         {"", "同事的备注"},
         "黑白名单完成：已转置 2 个客户的黑名单设置，1 个客户已不存在。"},
        {"remark",
         [](TestApp &app, const std::vector<std::int64_t> &selected) {
             writeBatchRemark(app.state, app.host, selected, "统一备注");
         },
         {"false", "true"},
         {"统一备注", "统一备注"},
         "批量备注完成：已修改 2 个客户的备注，1 个客户已不存在。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The second app opens the first one's database, as another program on the same register
        // would.
        TestApp app, colleague;
        const auto a = app.addCustomer("a", "", "", "false");
        const auto b = app.addCustomer("b", "", "", "false");
        const auto gone = app.addCustomer("c", "", "", "false");
        const std::vector<std::int64_t> selected = {a, b, gone};
        // After the agent selected the three, a colleague's program changes one and deletes another.
        colleague.openDatabaseOf(app);
        ASSERT_TRUE(colleague.db().execute("UPDATE main_vexa SET yn='true', bs='同事的备注' WHERE id=?", {b}));
        ASSERT_TRUE(colleague.db().execute("DELETE FROM main_vexa WHERE id=?", {gone}));

        c.run(app, selected);

        // Read through the colleague's connection, so a change that was not yet committed would
        // not be seen.
        EXPECT_EQ(storedCustomer(colleague, a).yn, c.yn[0]);
        EXPECT_EQ(storedCustomer(colleague, b).yn, c.yn[1]);
        EXPECT_EQ(storedCustomer(colleague, a).bs, c.bs[0]);
        EXPECT_EQ(storedCustomer(colleague, b).bs, c.bs[1]);
        EXPECT_EQ(colleague.count("main_vexa"), 2);
        // The deleted customer is counted apart from the changed ones and is not a failure: 2
        // changed, 1 gone, and no new row stored for it.
        EXPECT_EQ(app.host.lastStatus(1), c.status);
        EXPECT_EQ(app.host.listFillRequests(), 1);
    }
}

namespace {

// One string for the whole register, in the order added, with a space after each entry. A flag
// that is NULL reads as empty, so "小号=" means unset.
std::string flagsOf(TestApp &app)
{
    std::string flags;
    Statement query(app.db(), "SELECT ww, coalesce(yn, '') FROM main_vexa ORDER BY id");
    while (query.step() == Statement::Step::Row)
        flags += query.text(0) + "=" + query.text(1) + " ";
    return flags;
}

} // namespace

// The seller blacklists a buyer who claimed refunds on parcels received; the same person's other accounts
// (the same phone or Alipay account) may be taken along, and get the same flag: blacklisted ones stay so.
TEST(BulkCommands, theBlacklistOffersToFollowThePersonToItsLinkedAccounts)
{
    struct Case {
        std::size_t others; // customers selected beside the buyer: beyond kLargeSelection the groups are read whole
        MessageResult answer;
        const char *flags;
    };
    // The three spellings of the phone are one number, so 小号 and 旧号 both belong to the buyer. With
    // no, the buyer's own flag is still turned and only 小号 stays unset. The last case selects
    // kLargeSelection others and the buyer, one more than the limit.
    const Case cases[] = {
        {0, MessageResult::Yes, "骗子=true 小号=true 旧号=true 路人=false "},
        {0, MessageResult::No, "骗子=true 小号= 旧号=true 路人=false "},
        {kLargeSelection, MessageResult::Yes, "骗子=true 小号=true 旧号=true 路人=false "},
    };
    for (const Case &c : cases) {
        TestApp app;
        const std::int64_t buyer = app.addCustomer("骗子", "", "13900000001", "false");
        app.addCustomer("小号", "", "+86 139 0000 0001");
        app.addCustomer("旧号", "", "139-0000-0001", "true");
        app.addCustomer("路人", "", "13900000002", "false");
        std::vector<std::int64_t> selected = {buyer};
        {
            // All extra customers go into one transaction, as a commit for each would be slow. The
            // block ends it before the command starts its own work.
            Transaction batch(app.db());
            for (std::size_t i = 0; i < c.others; ++i)
                selected.push_back(app.addCustomer("其他" + std::to_string(i), "", "", "false"));
            ASSERT_TRUE(batch.commit());
        }
        // The first answer is for turning the flag, the second for the offer about linked
        // accounts.
        app.host.answerNext(MessageResult::Yes);
        app.host.answerNext(c.answer);

        ASSERT_TRUE(invertBlacklist(app.state, app.host, selected));

        const auto messages = app.host.messages();
        ASSERT_GE(messages.size(), 2u);
        // The offer names 1 account, not 2: 旧号 is linked as well but already has the flag the
        // buyer is getting.
        EXPECT_EQ(messages[1].text, linkedFlagsQuestion(1)) << c.others;
        EXPECT_TRUE(messages[1].style & MessageStyle::DefaultButton2);
        const std::string flags = flagsOf(app);
        // Cuts off the extra customers, whose names start with 其他. Without any, find returns npos
        // and the whole string is compared.
        EXPECT_EQ(flags.substr(0, flags.find("其他")), c.flags) << c.others;
        if (c.answer == MessageResult::Yes) {
            // The count is the others, the buyer and the one linked account, so 0 others give 2.
            // The linked account is then also told in a sentence of its own.
            EXPECT_EQ(app.host.lastStatus(1),
                      invertBlacklistResultText(BulkCounts{c.others + 2, 0, 0}) + linkedFlagsResultText(1));
        }
    }
}

TEST(BulkCommands, noOfferWhenTheLinkedAccountsAlreadyHaveTheFlagOrAreSelected)
{
    TestApp app;
    const std::int64_t buyer = app.addCustomer("骗子", "", "13900000001", "false");
    app.addCustomer("旧号", "", "139-0000-0001", "true");
    const std::int64_t second = app.addCustomer("小号", "", "13900000001", "false");
    // Both linked accounts drop out for different reasons: 旧号 is already "true", and 小号 is in the
    // selection and is turned anyway. With nobody left to take along, only the first question is
    // asked.
    ASSERT_TRUE(invertBlacklist(app.state, app.host, {buyer, second}));
    EXPECT_EQ(app.host.messageTexts().size(), 1u);
    // 小号 was turned once. Had it also been handled as a linked account, a second turn would have
    // put it back to "false".
    EXPECT_EQ(flagsOf(app), "骗子=true 旧号=true 小号=true ");
}
