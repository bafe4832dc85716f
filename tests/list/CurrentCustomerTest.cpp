#include "list/CurrentCustomer.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace kelvane::test {
namespace {

const CustomerRow kRow{42, "10001", "alice", "alice@pay.cn", "13800000001", "张三", "wx_a", "true", "老客户"};

TEST(CurrentCustomer, rowWithACustomerIsHandedToTheEditorForChange)
{
    TestApp app;
    ASSERT_TRUE(prepareModifyCustomer(app.state, app.host, kRow));
    EXPECT_TRUE(app.host.messages().empty());
    std::lock_guard guard(app.state.sharedMutex);
    EXPECT_EQ(app.state.editorMode, "修改");
    const SelectedCustomer &picked = app.state.selectedCustomer;
    EXPECT_EQ(picked.id, 42);
    const std::vector<std::string> fields = {picked.qq, picked.ww, picked.zfb, picked.tel,
                                             picked.xm, picked.wx, picked.bs,  picked.blacklistCell};
    EXPECT_EQ(fields, (std::vector<std::string>{"10001", "alice", "alice@pay.cn", "13800000001", "张三", "wx_a",
                                                "老客户", "是"}));
}

TEST(CurrentCustomer, noRowOrNoAccountRefusesAndKeepsThePickedCustomer)
{
    CustomerRow withoutAccount = kRow;
    withoutAccount.ww.clear();
    for (const std::optional<CustomerRow> &row : {std::optional<CustomerRow>(), std::optional(withoutAccount)}) {
        for (const bool modify : {false, true}) {
            TestApp app;
            prepareNewCustomer(app.state);
            const bool picked = modify ? prepareModifyCustomer(app.state, app.host, row)
                                       : pickCurrentCustomer(app.state, app.host, row);
            EXPECT_FALSE(picked);
            ASSERT_EQ(app.host.messages().size(), 1u);
            EXPECT_EQ(app.host.messages()[0].text, "请选择一个客户！");
            EXPECT_EQ(app.host.messages()[0].caption, "lumora提醒您：");
            std::lock_guard guard(app.state.sharedMutex);
            EXPECT_EQ(app.state.editorMode, "新建");
            EXPECT_EQ(app.state.selectedCustomer.id, 0);
        }
    }
}

TEST(CurrentCustomer, addingSetsTheNewMode)
{
    TestApp app;
    prepareModifyCustomer(app.state, app.host, kRow);
    prepareNewCustomer(app.state);
    std::lock_guard guard(app.state.sharedMutex);
    EXPECT_EQ(app.state.editorMode, "新建");
}

TEST(CurrentCustomer, pickingForTheOrdersWindowLeavesTheEditorModeAlone)
{
    TestApp app;
    CustomerRow notBlacklisted = kRow;
    notBlacklisted.yn = "false";
    ASSERT_TRUE(pickCurrentCustomer(app.state, app.host, notBlacklisted));
    std::lock_guard guard(app.state.sharedMutex);
    EXPECT_EQ(app.state.editorMode, "");
    EXPECT_EQ(app.state.selectedCustomer.ww, "alice");
    EXPECT_EQ(app.state.selectedCustomer.blacklistCell, "-");
}

} // namespace
} // namespace kelvane::test
