// The main window offers only what the database login may do.
#include "AppTestSupport.h"

#include "app/MainWindow.h"
#include "store/TablePrivileges.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace kelvane::test {
namespace {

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
    window.setToolbarCommand(q("删除客户"), [&] { ++deletes; });

    window.offerOnly(TablePrivileges{true, true, false});

    EXPECT_FALSE(window.toolbarButton(q("删除客户"))->isEnabled());
    EXPECT_EQ(s(window.toolbarAction(q("删除客户"))->toolTip()), "没有删除客户的权限。请联系数据库管理员。");
    EXPECT_FALSE(window.menuAction(q("撤销上次导入"))->isEnabled());
    for (const char *button : {"添加客户", "修改客户", "黑白名单", "批量备注"})
        EXPECT_TRUE(window.toolbarButton(q(button))->isEnabled()) << button;
    EXPECT_TRUE(window.menuAction(q("导入订单报表"))->isEnabled());
    QTest::mouseClick(window.toolbarButton(q("删除客户")), Qt::LeftButton);
    QTest::keyClick(window.customerList(), Qt::Key_Delete);
    EXPECT_EQ(deletes, 0);
    EXPECT_EQ(app.count("main_vexa"), 1);

    window.offerOnly(TablePrivileges{false, false, false});

    for (const char *button : {"添加客户", "修改客户", "黑白名单", "批量备注"})
        EXPECT_FALSE(window.toolbarButton(q(button))->isEnabled()) << button;
    for (const char *item : {"导入订单报表", "导入宝贝报表", "导入QQ号", "导入客户表"})
        EXPECT_EQ(s(window.menuAction(q(item))->toolTip()), "没有导入数据的权限。请联系数据库管理员。") << item;
}

} // namespace
} // namespace kelvane::test
