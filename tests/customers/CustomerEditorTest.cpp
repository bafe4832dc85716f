/*
 * Checks how the customer editor opens, validates and saves, and what it does when someone else
 * changes the same customer meanwhile. startEditor turns a list row into an EditorStart, whose
 * form is what the agent sees and whose session goes back to saveCustomer with the edited form.
 * The tests then read the tables, the host's messages and the number of list refills, since a save
 * has to get all three right. For conflicts a second TestApp opens the same database as a
 * colleague, and the order matters: the editor opens first, the colleague's change follows, and
 * the save comes last.
 */
#include "customers/CustomerEditor.h"
#include "store/Statement.h"
#include "support/DatabaseFaults.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// The text columns of a customer without the id, so that rows can be compared whole with expected
// values.
struct StoredCustomer {
    std::string qq, ww, zfb, tel, xm, wx, yn, bs;
    bool operator==(const StoredCustomer &) const = default;
};

// Lets the test library print a readable row when a comparison fails. It sits in the same
// namespace as the struct, where the lookup for << finds it.
std::ostream &operator<<(std::ostream &out, const StoredCustomer &c)
{
    return out << c.qq << "|" << c.ww << "|" << c.zfb << "|" << c.tel << "|" << c.xm << "|" << c.wx << "|" << c.yn
               << "|" << c.bs;
}

// Sorted by id, so index 0 is the customer added first. Many tests below rely on that to pick a
// row.
std::vector<StoredCustomer> customers(TestApp &app)
{
    std::vector<StoredCustomer> rows;
    Statement query(app.db(), "SELECT qq, ww, zfb, tel, xm, wx, yn, bs FROM main_vexa ORDER BY id");
    while (query.step() == Statement::Step::Row) {
        rows.push_back({query.text(0), query.text(1), query.text(2), query.text(3), query.text(4), query.text(5),
                        query.text(6), query.text(7)});
    }
    return rows;
}

// "ddh ww dz cz" of every order, by id.
std::vector<std::string> orders(TestApp &app)
{
    std::vector<std::string> rows;
    Statement query(app.db(), "SELECT ddh, ww, dz, cz FROM vexa_com ORDER BY id");
    while (query.step() == Statement::Step::Row)
        rows.push_back(query.text(0) + " " + query.text(1) + " " + query.text(2) + " " + query.text(3));
    return rows;
}

// Fills the boxes with values that differ from what the tests store beforehand, so a save that
// wrongly went through shows up in the row. The address and the blacklist tick keep their defaults
// until a test sets them.
EditorForm formFor(const std::string &ww)
{
    EditorForm form;
    form.qq = "10001";
    form.ww = ww;
    form.zfb = "pay@example.com";
    form.tel = "13800000000";
    form.xm = "张三";
    form.wx = "wx_zhang";
    form.bs = "老客户";
    return form;
}

// A default session carries no customer, and saveCustomer then adds a new one.
EditorSession addSession()
{
    return EditorSession{};
}

// The list's row of a stored customer, handed over as the main window does.
SelectedCustomer selectedFromList(TestApp &app, std::int64_t id)
{
    Statement query(app.db(), "SELECT qq, ww, zfb, tel, xm, wx, yn, bs FROM main_vexa WHERE id=?");
    EXPECT_TRUE(query.bind({id}));
    EXPECT_EQ(query.step(), Statement::Step::Row);
    // The order differs from the query: the remark, column 7, comes before the flag, column 6. The
    // flag is turned into the list's wording, so "false", NULL and anything else but "true" all
    // become "-".
    return SelectedCustomer{id,
                            query.text(0),
                            query.text(1),
                            query.text(2),
                            query.text(3),
                            query.text(4),
                            query.text(5),
                            query.text(7),
                            query.text(6) == "true" ? "是" : "-"};
}

// Opens the editor on a stored customer as the list shows it.
EditorStart openModify(TestApp &app, std::int64_t id)
{
    return startEditor(app.db(), kEditorModeModify, selectedFromList(app, id));
}

} // namespace

// A filled selection is passed in on purpose. In add mode none of it may reach the form, neither
// the account nor the blacklist mark 是.
TEST(CustomerEditor, addModeOpensEmptyWithTheNoAddressText)
{
    TestApp app;
    const EditorStart start =
        startEditor(app.db(), kEditorModeAdd, SelectedCustomer{9, "q", "someone", "z", "t", "x", "w", "b", "是"});
    EXPECT_FALSE(start.session.modify);
    EXPECT_EQ(start.title, "添加新客户");
    EXPECT_EQ(start.accountNote, "必填");
    EXPECT_EQ(start.form.address, "没有导入订单是没有地址的");
    EXPECT_FALSE(start.addressEditable);
    EXPECT_EQ(start.form.ww, "");
    EXPECT_FALSE(start.form.blacklisted);
}

// Runs with the box ticked and unticked, as the flag is stored as the text "true" or "false". The
// address box holds the explanatory text here, and the order count of 0 shows that it does not end
// up in an order.
TEST(CustomerEditor, addStoresTheBoxesAndTheFlagAndRefillsTheList)
{
    for (const bool ticked : {true, false}) {
        TestApp app;
        EditorForm form = formFor("buyer");
        form.address = "没有导入订单是没有地址的";
        form.blacklisted = ticked;

        EXPECT_TRUE(saveCustomer(app.db(), app.host, addSession(), form));

        EXPECT_EQ(customers(app),
                  (std::vector<StoredCustomer>{{"10001", "buyer", "pay@example.com", "13800000000", "张三", "wx_zhang",
                                                ticked ? "true" : "false", "老客户"}}));
        EXPECT_EQ(app.count("vexa_com"), 0);
        ASSERT_EQ(app.host.messages().size(), 1u);
        EXPECT_EQ(app.host.messages()[0].text, "保存成功！");
        EXPECT_EQ(app.host.messages()[0].caption, "lumora提醒您：");
        EXPECT_EQ(app.host.listFillRequests(), 1);
    }
}

// The comparison comes after trimming, so "  buyer " is refused like "buyer". It is
// case-sensitive, so "Buyer" counts as a different customer and becomes the second row.
TEST(CustomerEditor, addRefusesAnAccountAlreadyStoredComparedExactly)
{
    TestApp app;
    app.addCustomer("buyer");

    EXPECT_FALSE(saveCustomer(app.db(), app.host, addSession(), formFor("buyer")));
    EXPECT_FALSE(saveCustomer(app.db(), app.host, addSession(), formFor("  buyer ")));
    EXPECT_TRUE(saveCustomer(app.db(), app.host, addSession(), formFor("Buyer")));

    EXPECT_EQ(app.host.messageTexts(),
              (std::vector<std::string>{"该客户已存在！请勿重复添加！", "该客户已存在！请勿重复添加！", "保存成功！"}));
    ASSERT_EQ(customers(app).size(), 2u);
    EXPECT_EQ(customers(app)[1].ww, "Buyer");
}

// Tabs and the full-width space U+3000 count as blank too, alone or mixed with ordinary spaces. A
// fresh database for each input keeps the messages and rows of one case out of the next.
TEST(CustomerEditor, emptyOrBlankAccountIsRefusedInBothModes)
{
    for (const char *account : {"", "   ", "\t", "　", " 　 "}) {
        TestApp app;
        const auto id = app.addCustomer("buyer");
        const EditorStart start = openModify(app, id);

        EXPECT_FALSE(saveCustomer(app.db(), app.host, addSession(), formFor(account)));
        EXPECT_FALSE(saveCustomer(app.db(), app.host, start.session, formFor(account)));

        EXPECT_EQ(app.host.messageTexts(), (std::vector<std::string>{"淘宝账号不能为空！", "淘宝账号不能为空！"}));
        ASSERT_EQ(customers(app).size(), 1u);
        EXPECT_EQ(customers(app)[0].ww, "buyer");
        EXPECT_EQ(app.host.listFillRequests(), 0);
    }
}

// Sanitizing replaces the characters ' , and = with ’ ， and 〓 and drops double quotes, so
// "a,b=c\"d" becomes "a，b〓cd". Trimming removes ordinary and full-width spaces at the ends. The
// remark keeps its outer spaces, its line break and its emoji.
TEST(CustomerEditor, everyBoxIsTrimmedAndSanitizedTheRemarkOnlySanitized)
{
    TestApp app;
    EditorForm form;
    form.qq = " 1000'1 ";
    form.ww = "　a,b=c\"d ";
    form.zfb = "x@y.com, ";
    form.tel = "138=0";
    form.xm = "O'Neil";
    form.wx = "\"wx\"";
    form.bs = "  第一行, \"VIP\"\r\n第二行='a' 😀 ";

    EXPECT_TRUE(saveCustomer(app.db(), app.host, addSession(), form));

    EXPECT_EQ(customers(app), (std::vector<StoredCustomer>{{"1000’1", "a，b〓cd", "x@y.com，", "138〓0", "O’Neil", "wx",
                                                            "false", "  第一行， VIP\r\n第二行〓’a’ 😀 "}}));
}

// The newest order is decided by its time and not by its id: D2 of May wins over D3, which was
// added later but dates from April. X1 is newer still and must not be used, as it belongs to
// another account.
TEST(CustomerEditor, modifyModeShowsTheCustomerAndItsNewestOrdersAddress)
{
    TestApp app;
    const auto id = app.addCustomer("buyer");
    app.addOrder("buyer", "D1", 1, "2024-03-01 08:00:00", "旧地址");
    app.addOrder("buyer", "D2", 1, "2024-05-01 08:00:00", "最新地址");
    app.addOrder("buyer", "D3", 1, "2024-04-01 08:00:00", "中间地址");
    app.addOrder("other", "X1", 1, "2025-01-01 08:00:00", "别人的地址");

    // The selection differs from the stored row, which has no "q" or "b". Finding them in the form
    // shows that the boxes are filled from the selection, while the address comes from the orders.
    const EditorStart start =
        startEditor(app.db(), kEditorModeModify, SelectedCustomer{id, "q", "buyer", "z", "t", "x", "w", "b", "是"});

    EXPECT_TRUE(start.session.modify);
    EXPECT_EQ(start.title, "修改客户：buyer 的信息");
    EXPECT_EQ(start.accountNote, "不推荐改");
    EXPECT_EQ(start.form.ww, "buyer");
    EXPECT_EQ(start.form.qq, "q");
    EXPECT_EQ(start.form.bs, "b");
    EXPECT_TRUE(start.form.blacklisted);
    EXPECT_EQ(start.form.address, "最新地址");
    EXPECT_TRUE(start.addressEditable);
}

// Without an order the address box is empty and locked, as there is no row that could store an
// address. The explanatory text belongs to add mode.
TEST(CustomerEditor, modifyModeWithoutOrdersShowsNoAddress)
{
    TestApp app;
    const auto id = app.addCustomer("buyer");
    const EditorStart start = openModify(app, id);
    EXPECT_EQ(start.form.address, "");
    EXPECT_FALSE(start.addressEditable);
    EXPECT_FALSE(start.form.blacklisted);
}

// The address is written to the newest order D2 alone, and its city column cz gets 杭州市, taken from
// the address. D1 keeps its old address, and the customer with the lower id stays untouched.
TEST(CustomerEditor, modifyStoresTheBoxesAndTheNewestOrdersAddressAndCity)
{
    TestApp app;
    app.addCustomer("someone else");
    const auto id = app.addCustomer("buyer", "1", "2", "true");
    app.addOrder("buyer", "D1", 1, "2024-03-01", "旧地址");
    app.addOrder("buyer", "D2", 1, "2024-05-01", "旧的最新地址");
    const EditorStart start = openModify(app, id);
    EditorForm form = formFor("buyer");
    form.address = "浙江省 杭州市 西湖区 文三路1号";
    // The customer was stored with the flag "true", so the "false" expected below shows that
    // unticking the box is saved.
    form.blacklisted = false;

    EXPECT_TRUE(saveCustomer(app.db(), app.host, start.session, form));

    EXPECT_EQ(customers(app)[1], (StoredCustomer{"10001", "buyer", "pay@example.com", "13800000000", "张三", "wx_zhang",
                                                 "false", "老客户"}));
    EXPECT_EQ(customers(app)[0].ww, "someone else");
    EXPECT_EQ(orders(app),
              (std::vector<std::string>{"D1 buyer 旧地址 ", "D2 buyer 浙江省 杭州市 西湖区 文三路1号 杭州市"}));
    EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"保存成功！"});
    EXPECT_EQ(app.host.listFillRequests(), 1);
}

// An address typed for a customer without orders is dropped: the save succeeds, creates no order
// and leaves the other customer's X1 as it was.
TEST(CustomerEditor, modifyWithoutOrdersWritesNoOrder)
{
    TestApp app;
    const auto id = app.addCustomer("buyer");
    app.addOrder("other", "X1", 1, "2024-01-01", "别人的地址");
    const EditorStart start = openModify(app, id);
    EditorForm form = formFor("buyer");
    form.address = "上海 上海市 浦东新区";

    EXPECT_TRUE(saveCustomer(app.db(), app.host, start.session, form));

    EXPECT_EQ(orders(app), std::vector<std::string>{"X1 other 别人的地址 "});
}

// Orders are tied to a customer by the account text and not by an id, so a rename has to update
// every order of the old name. Otherwise D1 and D2 would be left without a customer.
TEST(CustomerEditor, changedAccountTakesEveryOrderWithIt)
{
    TestApp app;
    const auto id = app.addCustomer("old name");
    app.addCustomer("other");
    app.addOrder("old name", "D1", 1, "2024-01-01", "地址一");
    app.addOrder("other", "X1", 1, "2024-01-02", "别人的地址");
    app.addOrder("old name", "D2", 1, "2024-02-01", "地址二");
    const EditorStart start = openModify(app, id);
    EditorForm form = formFor("new name");
    // formFor leaves the address box at its default. Handing back the opened address, 地址二 of the
    // newest order D2, keeps the account as the only thing that changes in the orders.
    form.address = start.form.address;

    EXPECT_TRUE(saveCustomer(app.db(), app.host, start.session, form));

    EXPECT_EQ(orders(app),
              (std::vector<std::string>{"D1 new name 地址一 ", "X1 other 别人的地址 ", "D2 new name 地址二 "}));
    EXPECT_EQ(customers(app)[0].ww, "new name");
}

// Two customers with one account would share their orders, so the save is refused as a whole: the
// account stays "mine", QQ stays "1" although the form says 10001, and D1 is not renamed.
TEST(CustomerEditor, modifyRefusesAnAccountOfAnotherCustomer)
{
    TestApp app;
    const auto id = app.addCustomer("mine", "1");
    app.addCustomer("theirs", "2");
    app.addOrder("mine", "D1");
    const EditorStart start = openModify(app, id);

    EXPECT_FALSE(saveCustomer(app.db(), app.host, start.session, formFor("theirs")));

    EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"该淘宝账号已属于另一个客户！"});
    EXPECT_EQ(customers(app)[0].ww, "mine");
    EXPECT_EQ(customers(app)[0].qq, "1");
    EXPECT_EQ(orders(app), std::vector<std::string>{"D1 mine  "});
}

// The order survives the deletion of its customer here, so it would show a rename that went
// through although the customer row was gone.
TEST(CustomerEditor, modifyOfACustomerDeletedMeanwhileStoresNothing)
{
    TestApp app;
    const auto id = app.addCustomer("buyer");
    app.addOrder("buyer", "D1", 1, "2024-01-01", "地址");
    const EditorStart start = openModify(app, id);
    ASSERT_TRUE(app.db().execute("DELETE FROM main_vexa WHERE id=?", {id}));

    EXPECT_FALSE(saveCustomer(app.db(), app.host, start.session, formFor("renamed")));

    EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"该客户已不存在！"});
    EXPECT_EQ(app.count("main_vexa"), 0);
    EXPECT_EQ(orders(app), std::vector<std::string>{"D1 buyer 地址 "});
    EXPECT_EQ(app.host.listFillRequests(), 0);
}

TEST(CustomerEditor, failedSaveSaysSoAndStoresNothing)
{
    TestApp app;
    const auto id = app.addCustomer("buyer", "1");
    app.addOrder("buyer", "D1", 1, "2024-01-01", "地址");
    const EditorStart start = openModify(app, id);
    // The order change fails after the customer change went through: both must be undone.
    ASSERT_TRUE(refuseChanges(app.db(), "refuse", "UPDATE", "vexa_com"));
    EditorForm form = formFor("renamed");
    form.address = "新地址";

    EXPECT_FALSE(saveCustomer(app.db(), app.host, start.session, form));
    // From here the add path is made to fail as well. It writes no order, so the refusal set up
    // above would not stop it.
    ASSERT_TRUE(refuseWrites(app.db(), true));
    EXPECT_FALSE(saveCustomer(app.db(), app.host, addSession(), formFor("new buyer")));

    EXPECT_EQ(app.host.messageTexts(),
              (std::vector<std::string>{"保存失败，请检查输入的内容再重试！", "保存失败，请检查输入的内容再重试！"}));
    ASSERT_EQ(customers(app).size(), 1u);
    EXPECT_EQ(customers(app)[0].ww, "buyer");
    EXPECT_EQ(customers(app)[0].qq, "1");
    EXPECT_EQ(orders(app), std::vector<std::string>{"D1 buyer 地址 "});
}

// The session has to carry its own customer. If startEditor kept the last opened one in shared
// state, this save would rename "second".
TEST(CustomerEditor, editorKeepsTheCustomerItOpenedWith)
{
    TestApp app;
    const auto first = app.addCustomer("first");
    const auto second = app.addCustomer("second");
    const EditorStart start = openModify(app, first);
    // The main window may pick another row meanwhile; the save goes to the editor's own customer.
    openModify(app, second);

    EXPECT_TRUE(saveCustomer(app.db(), app.host, start.session, formFor("first renamed")));

    EXPECT_EQ(customers(app)[0].ww, "first renamed");
    EXPECT_EQ(customers(app)[1].ww, "second");
}

namespace {

// What a colleague's program changes while the editor is open on "buyer".
struct ColleagueChange {
    // Identifies the case in the trace of a failure.
    const char *name;
    // Receives the colleague's app, whose connection is already open on the shared database, and
    // the id of "buyer".
    std::function<void(TestApp &colleague, std::int64_t id)> change;
    // The row of the comparison that shows the change, as the default host words it.
    const char *shownLine;
};

// Covers the different ways in which the shown data can go stale: the customer row changed through
// the editor or directly, the newest order changed, and a different order becoming the newest. The
// values on the "您的" side come from openAndLetColleagueChange, so the two have to be changed
// together.
std::vector<ColleagueChange> colleagueChanges()
{
    return {
        {"remark in the colleague's editor",
         [](TestApp &colleague, std::int64_t id) {
             // A complete edit by the colleague, opened and saved while the agent's editor is
             // still open. Only the remark differs from what was shown, so it saves without a
             // conflict of its own.
             const EditorStart theirs = openModify(colleague, id);
             EditorForm form = theirs.form;
             form.bs = "同事的备注";
             ASSERT_TRUE(saveCustomer(colleague.db(), colleague.host, theirs.session, form));
         },
         "备注：您的「我的备注」，现在的「同事的备注」"},
        {"blacklist flag",
         [](TestApp &colleague, std::int64_t id) {
             ASSERT_TRUE(colleague.db().execute("UPDATE main_vexa SET yn='true' WHERE id=?", {id}));
         },
         "黑名单：您的「否」，现在的「是」"},
        {"address of the newest order",
         [](TestApp &colleague, std::int64_t) {
             ASSERT_TRUE(colleague.db().execute("UPDATE vexa_com SET dz='同事改的地址' WHERE ddh='D1'"));
         },
         "收货地址：您的「我的地址」，现在的「同事改的地址」"},
        {"a newer order imported",
         [](TestApp &colleague, std::int64_t) {
             // D1 is left alone, but D2 of June is newer than D1 of January. The address the
             // editor would show is now a different one, and that already counts as a change.
             colleague.addOrder("buyer", "D2", 1, "2024-06-01 08:00:00", "新订单的地址");
         },
         "收货地址：您的「我的地址」，现在的「新订单的地址」"},
    };
}

// The session and form are from before the colleague's change. mine is a copy of that form with
// the agent's typed remark and address.
struct Opened {
    std::int64_t id;
    EditorStart start;
    EditorForm mine;
};

// "buyer" with one order, the editor open on it and the agent's typed values; then the colleague's change
// commits through a second connection to the same database.
Opened openAndLetColleagueChange(TestApp &app, TestApp &colleague, const ColleagueChange &change)
{
    // The steps have to stay in this order. If the colleague's change came before openModify, the
    // editor would already show it and the save would find no conflict.
    const auto id = app.addCustomer("buyer", "1", "138", "false", "旧备注");
    app.addOrder("buyer", "D1", 1, "2024-01-01 08:00:00", "旧地址");
    Opened opened{id, openModify(app, id), {}};
    opened.mine = opened.start.form;
    opened.mine.bs = "我的备注";
    opened.mine.address = "我的地址";
    colleague.openDatabaseOf(app);
    change.change(colleague, id);
    return opened;
}

// Gives "(none)" for an unknown order number, which keeps a missing order apart from one with an
// empty address.
std::string storedAddress(TestApp &app, const std::string &ddh)
{
    Statement query(app.db(), "SELECT dz FROM vexa_com WHERE ddh=?");
    return query.bind({ddh}) && query.step() == Statement::Step::Row ? query.text(0) : "(none)";
}

} // namespace

// Cancel at the comparison must leave everything as the colleague left it. The save returns false
// and the list is not refilled, so the editor can stay open with the typed values.
TEST(CustomerEditor, aColleaguesChangeStopsTheSaveAndShowsBothSides)
{
    for (const ColleagueChange &change : colleagueChanges()) {
        SCOPED_TRACE(change.name);
        TestApp app, colleague;
        const Opened opened = openAndLetColleagueChange(app, colleague, change);
        // Read after the colleague's change, so the comparison below shows that their version
        // survives and not the one from before it.
        const std::vector<StoredCustomer> before = customers(app);
        const std::vector<std::string> ordersBefore = orders(app);
        app.host.answerNext(MessageResult::Cancel);

        EXPECT_FALSE(saveCustomer(app.db(), app.host, opened.start.session, opened.mine));

        ASSERT_EQ(app.host.messages().size(), 1u);
        const std::string shown = app.host.messageTexts()[0];
        EXPECT_EQ(shown.rfind("该客户的资料已被其他人修改，请核对后再保存。\r\n", 0), 0u) << shown;
        EXPECT_NE(shown.find(change.shownLine), std::string::npos) << shown;
        EXPECT_EQ(customers(app), before);
        EXPECT_EQ(orders(app), ordersBefore);
        EXPECT_EQ(app.host.listFillRequests(), 0);
    }
}

// No keeps the colleague's version and Yes writes the agent's. Both return true, because the
// conflict is settled either way.
TEST(CustomerEditor, afterAConflictTheAgentKeepsEitherSide)
{
    for (const ColleagueChange &change : colleagueChanges()) {
        SCOPED_TRACE(change.name);
        {
            TestApp app, colleague;
            const Opened opened = openAndLetColleagueChange(app, colleague, change);
            const std::vector<StoredCustomer> theirs = customers(app);
            const std::vector<std::string> theirOrders = orders(app);
            app.host.answerNext(MessageResult::No);

            EXPECT_TRUE(saveCustomer(app.db(), app.host, opened.start.session, opened.mine));

            EXPECT_EQ(customers(app), theirs);
            EXPECT_EQ(orders(app), theirOrders);
            // Just the comparison was shown: no success message follows, as nothing was written.
            // The list is refilled all the same, since it may still show the values from before
            // the colleague's change.
            EXPECT_EQ(app.host.messages().size(), 1u);
            EXPECT_EQ(app.host.listFillRequests(), 1);
        }
        {
            TestApp app, colleague;
            const Opened opened = openAndLetColleagueChange(app, colleague, change);
            app.host.answerNext(MessageResult::Yes);

            EXPECT_TRUE(saveCustomer(app.db(), app.host, opened.start.session, opened.mine));

            // Read through the colleague's connection, which sees the result only once it is
            // committed.
            const StoredCustomer stored = customers(colleague)[0];
            EXPECT_EQ(stored.bs, "我的备注");
            EXPECT_EQ(stored.yn, "false");
            // In the case with the imported order this is D2 and not D1, so the agent's address
            // has to go to the order that is newest at the time of the save.
            Statement newest(colleague.db(), "SELECT dz FROM vexa_com ORDER BY addtime DESC, id DESC LIMIT 1");
            ASSERT_EQ(newest.step(), Statement::Step::Row);
            EXPECT_EQ(newest.text(0), "我的地址");
            EXPECT_EQ(app.host.messageTexts().back(), "保存成功！");
        }
    }
}

// Two editors open on the same state. The first save finds nothing changed and goes through; it
// makes the second opening stale, so the colleague's save has to ask.
TEST(CustomerEditor, aSaveWithoutColleaguesChangesAsksNothingAndASecondSaveOnTheSameOpeningDoes)
{
    TestApp app, colleague;
    const auto id = app.addCustomer("buyer", "1");
    app.addOrder("buyer", "D1", 1, "2024-01-01", "旧地址");
    colleague.openDatabaseOf(app);
    const EditorStart mine = openModify(app, id);
    const EditorStart theirs = openModify(colleague, id);
    EditorForm form = mine.form;
    form.qq = "2";
    // A change to another customer, or one that leaves this customer as the editor showed it, is no conflict.
    colleague.addCustomer("someone else");
    // The list shows NULL as "-", just like any value other than "true", so the customer looks the
    // same as when the editor opened. The check has to compare what was shown and not the raw
    // column.
    ASSERT_TRUE(colleague.db().execute("UPDATE main_vexa SET yn=NULL WHERE id=?", {id}));

    EXPECT_TRUE(saveCustomer(app.db(), app.host, mine.session, form));
    EditorForm theirForm = theirs.form;
    theirForm.qq = "3";
    colleague.host.answerNext(MessageResult::Cancel);
    EXPECT_FALSE(saveCustomer(colleague.db(), colleague.host, theirs.session, theirForm));

    EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"保存成功！"});
    // The second editor typed 3 while the first save had already stored 2, so the comparison names
    // both.
    EXPECT_NE(colleague.host.messageTexts()[0].find("ＱＱ号：您的「3」，现在的「2」"), std::string::npos);
    EXPECT_EQ(customers(app)[0].qq, "2");
    EXPECT_EQ(storedAddress(app, "D1"), "旧地址");
}

// On a server a colleague's change that is not committed yet holds the row: the save waits for it, and once
// it is committed finds the customer changed since the editor showed it, and stores nothing over it.
TEST(CustomerEditor, aSaveThatWaitsForAColleaguesOpenChangeReportsTheConflictOnceItIsCommitted)
{
    SKIP_WITHOUT_SERVER();
    TestApp app, colleague;
    const auto id = app.addCustomer("buyer", "1", "138", "false", "旧备注");
    const EditorStart start = openModify(app, id);
    EditorForm mine = start.form;
    mine.bs = "我的备注";
    colleague.openDatabaseOf(app);
    // Held in an optional so that the transaction can be ended at a chosen point in the test
    // instead of at its end.
    std::optional<Transaction> theirs;
    theirs.emplace(colleague.db());
    ASSERT_TRUE(colleague.db().execute("UPDATE main_vexa SET bs='同事的备注' WHERE id=?", {id}));
    // Queued before the thread starts, as the question may come at any time after the commit.
    app.host.answerNext(MessageResult::Cancel);

    // The launch policy forces a thread of its own; a deferred call would not start until get and
    // could not be seen waiting. Until then the main thread leaves the app's connection and host
    // alone, because the save is using them.
    std::future<bool> saved =
        std::async(std::launch::async, [&] { return saveCustomer(app.db(), app.host, start.session, mine); });
    // Still running after 300 ms means that the save is waiting for the locked row. Had it
    // returned by then, it would have decided without knowing the outcome of the colleague's
    // change.
    EXPECT_EQ(saved.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    ASSERT_TRUE(theirs->commit());
    theirs.reset();

    // Waits for the thread to finish, after which the messages and the rows can be read here
    // again.
    EXPECT_FALSE(saved.get());
    ASSERT_EQ(app.host.messages().size(), 1u);
    EXPECT_EQ(app.host.messageTexts()[0].rfind("该客户的资料已被其他人修改，请核对后再保存。\r\n", 0), 0u)
        << app.host.messageTexts()[0];
    EXPECT_EQ(customers(app)[0].bs, "同事的备注");
}
