// The main window offers only what the database login may do.
#include "AppTestSupport.h"

#include "app/MainWindow.h"
#include "customers/BulkCommands.h"
#include "store/TablePrivileges.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

namespace kelvane::test {
namespace {

// Narrows the rights of an open window twice and reads the buttons, menu items and tooltips after
// each step. The first step withdraws only the third right, so a command greyed there depends on
// that one.
TEST(AgentRightsWindow, whatTheLoginMayNotDoIsGreyedWithItsReasonAndTheDeleteKeyDoesNothing)
{
    TestApp app;
    app.addCustomer("buyer");
    MainWindow window(app.state, &app.host);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return app.host.listFillRequests() > 0; }));
    // On the file every command is offered.
    for (const char *button : {"添加客户", "修改客户", "黑白名单", "删除客户", "批量备注"})
        EXPECT_TRUE(window.toolbarButton(q(button))->isEnabled()) << button;
    int deletes = 0;
    // The counter stands in for the real command, so a click or key press that still got through
    // would show as a number.
    window.setToolbarCommand(q("删除客户"), [&] { ++deletes; });

    window.offerOnly(TablePrivileges{true, true, false});

    EXPECT_FALSE(window.toolbarButton(q("删除客户"))->isEnabled());
    EXPECT_EQ(s(window.toolbarAction(q("删除客户"))->toolTip()), "没有删除客户的权限。请联系数据库管理员。");
    EXPECT_FALSE(window.menuAction(q("撤销"))->isEnabled());
    EXPECT_FALSE(window.menuAction(q("彻底删除该客户"))->isEnabled());
    EXPECT_EQ(s(window.menuAction(q("彻底删除该客户"))->toolTip()), "没有删除客户的权限。请联系数据库管理员。");
    EXPECT_TRUE(window.menuAction(q("导出该客户的资料"))->isEnabled());
    for (const char *button : {"添加客户", "修改客户", "黑白名单", "批量备注"})
        EXPECT_TRUE(window.toolbarButton(q(button))->isEnabled()) << button;
    EXPECT_TRUE(window.menuAction(q("导入订单报表"))->isEnabled());
    // The button and the Delete key are two ways to the same command, and both have to be dead.
    QTest::mouseClick(window.toolbarButton(q("删除客户")), Qt::LeftButton);
    QTest::keyClick(window.customerList(), Qt::Key_Delete);
    EXPECT_EQ(deletes, 0);
    // The row count would also reveal a deletion that went past the counter.
    EXPECT_EQ(app.count("main_vexa"), 1);

    window.offerOnly(TablePrivileges{false, false, false});

    for (const char *button : {"添加客户", "修改客户", "黑白名单", "批量备注"})
        EXPECT_FALSE(window.toolbarButton(q(button))->isEnabled()) << button;
    for (const char *item : {"导入订单报表", "导入宝贝报表", "导入QQ号", "导入客户表"})
        EXPECT_EQ(s(window.menuAction(q(item))->toolTip()), "没有导入数据的权限。请联系数据库管理员。") << item;
}

// A register whose undo records do not yet tell whose each change is, or a login without the right: the
// agent is told why it cannot undo or redo, whatever the records hold.
TEST(AgentRightsWindow, theUndoIsGreyedWithItsReasonUntilItCanTellWhoseEachChangeIs)
{
    TestApp app;
    app.addCustomer("buyer");
    // This change leaves something to undo, so the item is enabled before the rights are narrowed
    // and its greying can only come from them.
    ASSERT_TRUE(invertBlacklist(app.state, app.host, {1}));
    MainWindow window(app.state, &app.host);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.menuAction(q("撤销"))->isEnabled(); }));

    // The first case keeps the third right and lacks only the fourth, which gives the long reason.
    // The second lacks both, and there the missing right is the reason shown. The order matters:
    // the rights of the last case are still in force when the tooltip is read at the end.
    const struct {
        TablePrivileges rights;
        const char *toolTip;
    } cases[] = {
        {{true, true, true, false},
         "撤销记录还不能区分各个客服的操作：要先由数据库的所有者用本程序连接一次，"
         "之后每个客服才能撤销自己的操作。请联系数据库管理员。"},
        {{true, true, false, false}, "没有撤销的权限。请联系数据库管理员。"},
    };
    for (const auto &[rights, toolTip] : cases) {
        window.offerOnly(rights);
        for (const char *item : {"撤销", "重做"}) {
            EXPECT_FALSE(window.menuAction(q(item))->isEnabled()) << toolTip;
            // The label has to be the bare command name, with nothing added about a particular
            // change.
            EXPECT_EQ(s(window.menuAction(q(item))->text()), item);
            EXPECT_EQ(s(window.menuAction(q(item))->toolTip()), toolTip);
        }
        EXPECT_TRUE(window.menuAction(q("导入订单报表"))->isEnabled()) << toolTip;
    }
    // The reason shows when the pointer rests on the greyed item of the open menu.
    QMenu *menu = window.menu(q("导入导出菜单"));
    // popup returns at once, whereas exec would hold the test until the menu closed.
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    const QPoint over = menu->actionGeometry(window.menuAction(q("撤销"))).center();
    // The help event is built by hand and sent straight to the menu, so the check needs neither a
    // real pointer nor the tooltip delay. It carries the same point twice, in the menu's
    // coordinates and in the screen's.
    QHelpEvent hover(QEvent::ToolTip, over, menu->mapToGlobal(over));
    QApplication::sendEvent(menu, &hover);
    EXPECT_EQ(s(QToolTip::text()), "没有撤销的权限。请联系数据库管理员。");
    menu->hide();
}

} // namespace
} // namespace kelvane::test
