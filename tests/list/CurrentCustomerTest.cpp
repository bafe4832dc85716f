/*
 * Checks what pickCurrentCustomer makes of the selected row: a customer with an account comes back
 * with its fields, a blacklist cell and no message, while a missing row or an empty account gives
 * nothing but one message.
 */
#include "list/CurrentCustomer.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace kelvane::test {
namespace {

const CustomerRow kRow{42, "10001", "alice", "alice@pay.cn", "13800000001", "张三", "wx_a", "true", "老客户"};

// The expected lists follow this order, so the note comes before the blacklist cell.
std::vector<std::string> fieldsOf(const SelectedCustomer &picked)
{
    return {picked.qq, picked.ww, picked.zfb, picked.tel, picked.xm, picked.wx, picked.bs, picked.blacklistCell};
}

TEST(CurrentCustomer, rowWithACustomerIsHandedOverWithItsBlacklistCell)
{
    CustomerRow notBlacklisted = kRow;
    notBlacklisted.yn = "false";
    // yn "true" must come out as 是 and "false" as "-"; the other fields stay the same.
    for (const auto &[row, cell] : {std::pair{kRow, "是"}, std::pair{notBlacklisted, "-"}}) {
        TestApp app;
        const auto picked = pickCurrentCustomer(app.host, row);
        ASSERT_TRUE(picked);
        EXPECT_TRUE(app.host.messages().empty());
        EXPECT_EQ(picked->id, 42);
        EXPECT_EQ(fieldsOf(*picked), (std::vector<std::string>{"10001", "alice", "alice@pay.cn", "13800000001", "张三",
                                                               "wx_a", "老客户", cell}));
    }
}

TEST(CurrentCustomer, noRowOrNoAccountRefuses)
{
    CustomerRow withoutAccount = kRow;
    withoutAccount.ww.clear();
    // Each case gets its own TestApp, so exactly one message is expected each time.
    for (const std::optional<CustomerRow> &row : {std::optional<CustomerRow>(), std::optional(withoutAccount)}) {
        TestApp app;
        EXPECT_FALSE(pickCurrentCustomer(app.host, row));
        ASSERT_EQ(app.host.messages().size(), 1u);
        EXPECT_EQ(app.host.messages()[0].text, "请选择一个客户！");
        EXPECT_EQ(app.host.messages()[0].caption, "lumora提醒您：");
    }
}

} // namespace
} // namespace kelvane::test
