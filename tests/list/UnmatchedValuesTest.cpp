/*
 * Checks which lines of a pasted search text are reported as having found no customer. searchFor
 * starts an advanced search and fills the list; the fill yields the unmatched lines, which are
 * read both from its result and from the application state, and copyUnmatchedValues hands them to
 * the clipboard. A later fill of another view has to empty them again.
 */
#include "list/UnmatchedValues.h"

#include "ListTestData.h"
#include "list/ListFill.h"
#include "list/ListSearch.h"

#include <gtest/gtest.h>

namespace kelvane::test {
namespace {

// alice by her own fields; bob through his order; the order T200 belongs to an account nobody has.
void addShop(TestApp &app)
{
    // The values begin with account, QQ, Alipay, phone, name and WeChat, all different, so a
    // search line hits alice through one field only.
    addFullCustomer(app, {"alice", "1001", "a@pay", "13800000001", "张三", "wx-a", "", ""});
    addFullCustomer(app, {"bob", "", "", "13900000002", "李四", "", "", ""});
    addFullOrder(app, {"bob", "T100", "小铺", "", "", "SF1", ""});
    addFullOrder(app, {"ghost", "T200", "别家", "", "", "SF2", ""});
}

ListFillResult searchFor(TestApp &app, const std::string &text)
{
    startAdvancedSearch(app.state, app.host, text);
    return ListFill(app.state, app.host);
}

struct UnmatchedCase {
    std::string lines;
    std::vector<std::string> unmatched;
};

class UnmatchedValues : public ::testing::TestWithParam<UnmatchedCase> {};

TEST_P(UnmatchedValues, areTheLinesThatFoundNoCustomerEachOnceInPastedOrder)
{
    TestApp app;
    addShop(app);
    const ListFillResult result = searchFor(app, GetParam().lines);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.unmatched, GetParam().unmatched);
    EXPECT_EQ(lastUnmatchedValues(app.state), GetParam().unmatched);
}

// In the second case nobody is pasted twice but reported once, and the blank line is not reported.
// In the last, % would match the filled fields if it worked as a wildcard, so finding it unmatched
// shows it is taken literally.
INSTANTIATE_TEST_SUITE_P(
    Lines, UnmatchedValues,
    ::testing::Values(
        // Every kind of match: phone, QQ, account, WeChat, Alipay, name, order, tracking number, shop.
        UnmatchedCase{"13800000001\r\n1001\r\nbob\r\nwx-a\r\na@pay\r\n李四\r\nT100\r\nSF1\r\n小铺", {}},
        UnmatchedCase{"nobody\r\n13800000001\r\n\r\nnobody\r\n19900000000\n", {"nobody", "19900000000"}},
        // An order of an account without a customer finds nobody; so does a value with a trailing space.
        UnmatchedCase{"T200\r\nSF2\r\n别家\r\nT100 \r\nT100", {"T200", "SF2", "别家", "T100 "}},
        UnmatchedCase{"x'y\r\n%\r\n_", {"x'y", "%", "_"}}));

TEST(UnmatchedValuesFill, anyOtherFillForgetsThem)
{
    TestApp app;
    addShop(app);
    searchFor(app, "nobody");
    ASSERT_EQ(lastUnmatchedValues(app.state), std::vector<std::string>{"nobody"});
    chooseListView(app.state, app.host, ListView::All);
    const ListFillResult result = ListFill(app.state, app.host);
    EXPECT_TRUE(result.unmatched.empty());
    EXPECT_TRUE(lastUnmatchedValues(app.state).empty());
}

TEST(UnmatchedValuesFill, tenThousandLinesOfOrderNumbersNameTheUnknownOnes)
{
    TestApp app;
    app.addCustomer("buyer");
    std::string text;
    {
        // One transaction: ten thousand single commits would take minutes.
        Transaction writing(app.db());
        ASSERT_TRUE(writing.active());
        for (int i = 0; i < 10000; ++i) {
            // Counting from 100000 keeps all numbers six digits long, so none is the beginning of
            // another.
            const std::string number = "N" + std::to_string(100000 + i);
            // One number in each thousand gets no order: N100007, N101007 and so on up to N109007,
            // ten in all. The other 9990 orders belong to one buyer, so the list holds a single
            // row.
            if (i % 1000 != 7)
                app.addOrder("buyer", number);
            text += number + "\r\n";
        }
        ASSERT_TRUE(writing.commit());
    }
    const ListFillResult result = searchFor(app, text);
    ASSERT_EQ(result.size(), 1u);
    std::vector<std::string> expected;
    for (int i = 7; i < 10000; i += 1000)
        expected.push_back("N" + std::to_string(100000 + i));
    EXPECT_EQ(result.unmatched, expected);
}

TEST(UnmatchedValuesFill, copyPutsTheLinesOnTheClipboardAndSaysHowMany)
{
    TestApp app;
    addShop(app);
    // Before a search there is nothing to copy. The call returns false, and the single message
    // expected at the end shows that it says nothing to the user.
    EXPECT_FALSE(copyUnmatchedValues(app.state, app.host));
    EXPECT_TRUE(app.host.clipboard().empty());

    searchFor(app, "T200\r\n13800000001\r\nnobody");
    EXPECT_TRUE(copyUnmatchedValues(app.state, app.host));

    // T200 is a stored order, but its account has no customer, so it is copied along with nobody:
    // 2 lines, each closed by a line break.
    EXPECT_EQ(app.host.clipboard(), std::vector<std::string>{"T200\r\nnobody\r\n"});
    EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"已将 2 行没有找到客户的内容复制到剪贴板！"});
    EXPECT_EQ(unmatchedStatusText(2), "有 2 行没有找到客户");
}

} // namespace
} // namespace kelvane::test
