// The customer editor as the seller sees it: titles, notes, boxes, and the save that closes it.
#include "AppTestSupport.h"

#include "app/CustomerEditWindow.h"
#include "store/Statement.h"
#include "support/OtherProgram.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace kelvane::test {
namespace {

std::string storedText(TestApp &app, const std::string &sql)
{
    Statement query(app.db(), sql);
    return query.step() == Statement::Step::Row ? query.text(0) : "<none>";
}

TEST(CustomerEditWindow, addModeShowsItsTitleNoteAndAddressText)
{
    TestApp app;
    // Adding starts from no customer, hence the empty selection.
    CustomerEditWindow window(app.state, app.host, kEditorModeAdd, {});
    window.show();

    EXPECT_EQ(s(window.windowTitle()), "添加新客户");
    EXPECT_EQ(s(window.accountNote()->text()), "必填");
    EXPECT_EQ(s(window.addressBox()->text()), "没有导入订单是没有地址的");
    EXPECT_TRUE(window.addressBox()->isReadOnly());
    EXPECT_TRUE(window.isModal());
    // Geometry is checked after show. The account box is pinned to the pixel: it starts at x 94,
    // is 162 wide and so ends at x 256; a change of the layout has to change these numbers too.
    EXPECT_TRUE(window.rect().contains(window.saveButton()->geometry()));
    EXPECT_EQ(window.accountBox()->geometry(), QRect(94, 52, 162, 28));
    EXPECT_EQ(s(window.saveButton()->text()), "保存");
}

TEST(CustomerEditWindow, typedCustomerIsStoredAndTheWindowCloses)
{
    TestApp app;
    CustomerEditWindow window(app.state, app.host, kEditorModeAdd, {});
    window.show();
    window.accountBox()->insert(q("新买家"));
    QTest::keyClicks(window.phoneBox(), q("13900000000"));
    // Line breaks are \n in the box and \r\n in the table, as the stored text below shows.
    window.remarkBox()->setPlainText(q("第一行\n第二行"));
    window.blacklistBox()->setChecked(true);

    QTest::mouseClick(window.saveButton(), Qt::LeftButton);

    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"保存成功！"});
    // Joining with || checks four columns in one go; a NULL in one of them would make the whole
    // result NULL and fail the comparison.
    EXPECT_EQ(storedText(app, "SELECT ww || '|' || tel || '|' || yn || '|' || bs FROM main_vexa"),
              "新买家|13900000000|true|第一行\r\n第二行");
    // No main window takes part here, so the single request comes from the save, which asks for
    // the list to be filled again.
    EXPECT_EQ(app.host.listFillRequests(), 1);
}

TEST(CustomerEditWindow, refusedSaveKeepsTheWindowOpen)
{
    TestApp app;
    app.addCustomer("buyer");
    CustomerEditWindow window(app.state, app.host, kEditorModeAdd, {});
    window.show();
    window.accountBox()->setText(q("buyer"));

    QTest::mouseClick(window.saveButton(), Qt::LeftButton);

    // A refused save must neither close the window, which would lose what was typed, nor add a
    // second row for the account.
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"该客户已存在！请勿重复添加！"});
    EXPECT_EQ(app.count("main_vexa"), 1);
}

TEST(CustomerEditWindow, modifyModeShowsTheCustomerAndSavesTheAddress)
{
    TestApp app;
    const auto id = app.addCustomer("buyer", "10001", "13800000000", "true", "老客户\r\n包邮");
    // The address is stored with the order. The selection passed below does not contain it, so the
    // editor has to fetch it from the buyer's order.
    app.addOrder("buyer", "D1", 1, "2024-01-01", "江苏省 南京市 玄武区 中山路");
    CustomerEditWindow window(
        app.state, app.host, kEditorModeModify,
        SelectedCustomer{id, "10001", "buyer", "", "13800000000", "", "", "老客户\r\n包邮", "是"});
    window.show();

    EXPECT_EQ(s(window.windowTitle()), "修改客户：buyer 的信息");
    EXPECT_EQ(s(window.accountNote()->text()), "不推荐改");
    EXPECT_EQ(s(window.qqBox()->text()), "10001");
    // The stored \r\n appears as \n in the box; the last check of this test makes sure that saving
    // turns it back, so an untouched remark stays the same.
    EXPECT_EQ(s(window.remarkBox()->toPlainText()), "老客户\n包邮");
    EXPECT_TRUE(window.blacklistBox()->isChecked());
    EXPECT_EQ(s(window.addressBox()->text()), "江苏省 南京市 玄武区 中山路");
    EXPECT_FALSE(window.addressBox()->isReadOnly());

    window.addressBox()->setText(q("浙江省 宁波市 海曙区 1号"));
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);

    EXPECT_EQ(window.result(), QDialog::Accepted);
    // Saving the address also sets cz to the city taken from it: "浙江省 宁波市 海曙区 1号" gives "宁波市".
    EXPECT_EQ(storedText(app, "SELECT dz || '|' || cz FROM vexa_com"), "浙江省 宁波市 海曙区 1号|宁波市");
    EXPECT_EQ(storedText(app, "SELECT bs FROM main_vexa"), "老客户\r\n包邮");
}

TEST(CustomerEditWindow, anOpenEditorSaysSoWhenAnotherProgramChangesItsCustomerAndOnlyThen)
{
    TestApp app;
    const auto id = app.addCustomer("buyer", "10001");
    app.addCustomer("neighbour", "10002");
    CustomerEditWindow window(app.state, app.host, kEditorModeModify,
                              SelectedCustomer{id, "10001", "buyer", "", "", "", "", "", "否"});
    window.show();
    // Typed but not saved, to show at the end that the notice of a foreign change does not
    // overwrite it.
    window.remarkBox()->setPlainText(q("正在输入"));
    OtherProgram other(app);
    ASSERT_TRUE(other.opened());

    ASSERT_TRUE(other.db().execute("UPDATE main_vexa SET bs='别人的备注' WHERE ww='neighbour'"));
    QTest::qWait(2500); // two looks of the watch
    EXPECT_TRUE(window.changedNote()->isHidden()) << "another customer's change is not this editor's";

    ASSERT_TRUE(other.db().execute("UPDATE main_vexa SET tel='13900000000' WHERE ww='buyer'"));
    QElapsedTimer waited;
    waited.start();
    // The wait allows 5 seconds but the notice has to come within 2, so a late one fails with its
    // measured time and not just as a timeout.
    ASSERT_TRUE(waitUntil([&] { return window.changedNote()->isVisible(); }, 5000));
    EXPECT_LT(waited.elapsed(), 2000);
    EXPECT_EQ(s(window.changedNote()->text()), "该客户的资料已被其他人修改。");
    EXPECT_EQ(s(window.remarkBox()->toPlainText()), "正在输入") << "the agent's typing stays";
}

} // namespace
} // namespace kelvane::test

namespace kelvane::test {
namespace {

// The other accounts with the same phone or Alipay account are named under the boxes, each a click away
// from its own editor; the names are text, whatever markup an account from a report holds.
TEST(CustomerEditWindow, theLinkedAccountsAreNamedAndOpenInTheirOwnEditor)
{
    TestApp app;
    const std::int64_t id = app.addCustomer("买家", "", "13900000001");
    // Linked by phone: without the +86 and the spaces this is 13900000001, the number of the first
    // customer. The markup in the name tests the escaping, and the flag the blacklist mark.
    app.addCustomer("<b>小号</b>", "", "+86 139 0000 0001", "true");
    const std::int64_t other = app.addCustomer("另一个", "", "");
    // "另一个" has no phone, so this shared Alipay account is its only link to the first customer.
    app.db().execute("UPDATE main_vexa SET zfb='pay@qq.com' WHERE id IN (?, ?)", {id, other});
    CustomerEditWindow window(app.state, app.host, kEditorModeModify,
                              SelectedCustomer{id, "", "买家", "pay@qq.com", "13900000001", "", "", "", "-"});
    window.show();

    ASSERT_TRUE(window.linkedAccounts()->isVisible());
    EXPECT_TRUE(window.rect().contains(window.linkedAccounts()->geometry()));
    const QString text = window.linkedAccounts()->text();
    EXPECT_TRUE(text.startsWith(q("同一手机号或支付宝的其他账号：")));
    EXPECT_TRUE(text.contains(q("&lt;b&gt;小号&lt;/b&gt;（黑名单）"))) << s(text);
    EXPECT_TRUE(text.contains(q(">另一个</a>"))) << s(text);

    QString opened;
    // Set before the link is activated, because that call returns only after the new editor
    // closes; the timer fires inside it and rejects the editor. Had none opened, the active modal
    // widget would be the first window, whose title fails the check below.
    QTimer::singleShot(100, [&opened] {
        if (auto *editor = qobject_cast<CustomerEditWindow *>(QApplication::activeModalWidget())) {
            opened = editor->windowTitle();
            editor->reject();
        }
    });
    // A link carries the id of its account as text, which is what the editor needs to open it.
    emit window.linkedAccounts()->linkActivated(QString::number(other));
    EXPECT_EQ(s(opened), "修改客户：另一个 的信息");

    // A customer without linked accounts keeps the designed size.
    CustomerEditWindow alone(app.state, app.host, kEditorModeModify,
                             SelectedCustomer{other + 1, "", "无", "", "", "", "", "", "-"});
    // This window is never shown, so isVisible would be false in any case. isVisibleTo tells
    // whether the label would appear if its window were shown.
    EXPECT_FALSE(alone.linkedAccounts()->isVisibleTo(&alone));
}

} // namespace
} // namespace kelvane::test
