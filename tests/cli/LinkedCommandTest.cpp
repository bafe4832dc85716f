#include "support/CliRun.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace kelvane::test {
namespace {

std::int64_t addBuyer(TestApp &app, const std::string &ww, const std::string &tel, const std::string &zfb,
                      const std::string &yn = {})
{
    const std::int64_t id = app.addCustomer(ww, {}, tel, yn);
    app.db().execute("UPDATE main_vexa SET zfb=? WHERE id=?", {zfb, id});
    return id;
}

// alice and bob share a phone written two ways, bob and carol an Alipay account; dave's masked phone and
// erin's empty one link nothing, frank shares nothing.
void addPeople(TestApp &app)
{
    addBuyer(app, "alice", "138 0000 0001", "alice@qq.com", "true");
    addBuyer(app, "bob", "+8613800000001", "Pay@qq.com\t");
    addBuyer(app, "carol", "13900000003", " pay@QQ.com");
    addBuyer(app, "dave", "138****0001", "");
    addBuyer(app, "erin", "", "");
    addBuyer(app, "frank", "13700000006", "frank@qq.com");
    addBuyer(app, "gina\x1b", "13900000003", "");
}

TEST(LinkedCommand, printsEachGroupsCustomersPhonesFirst)
{
    TestApp app;
    addPeople(app);
    const CliRun all = runCliArguments(app.folder.path(), {"linked"});
    EXPECT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(all.out, "手机\t13800000001\t1\talice\t是\n"
                       "手机\t13800000001\t2\tbob\t-\n"
                       "手机\t13900000003\t3\tcarol\t-\n"
                       "手机\t13900000003\t7\tgina\\x1B\t-\n"
                       "支付宝\tpay@qq.com\t2\tbob\t-\n"
                       "支付宝\tpay@qq.com\t3\tcarol\t-\n");
    EXPECT_EQ(all.err, "共有 3 组同一手机号或支付宝的账号\n");

    const CliRun alipay = runCliArguments(app.folder.path(), {"linked", "--by", "zfb"});
    EXPECT_EQ(alipay.exitCode, 0) << alipay.err;
    EXPECT_EQ(alipay.out, "支付宝\tpay@qq.com\t2\tbob\t-\n支付宝\tpay@qq.com\t3\tcarol\t-\n");
}

TEST(LinkedCommand, aGroupOnlyByAlipayIsPrintedWithItsCustomers)
{
    TestApp app;
    addBuyer(app, "bob", "13800000001", "Pay@qq.com");
    addBuyer(app, "carol", "13900000003", " pay@qq.com");
    addBuyer(app, "dave", "13900000004", "PAY@QQ.COM", "true");
    const CliRun run = runCliArguments(app.folder.path(), {"linked", "--by", "zfb"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "支付宝\tpay@qq.com\t1\tbob\t-\n支付宝\tpay@qq.com\t2\tcarol\t-\n支付宝\tpay@qq.com\t3\tdave\t是\n");
    EXPECT_EQ(runCliArguments(app.folder.path(), {"linked", "--by", "tel"}).out, "");
}

// The list's view and search of linked accounts, as the window's 疑似同一人 and 查看同一人的账号 show them.
TEST(LinkedCommand, listShowsTheLinkedViewAndTheAccountsLinkedToOne)
{
    TestApp app;
    addPeople(app);
    auto accountsOf = [](const std::string &out) {
        std::vector<std::string> accounts;
        std::size_t start = 0;
        while (start < out.size()) {
            const std::size_t end = out.find('\n', start);
            const std::string line = out.substr(start, end - start);
            const std::size_t a = line.find('\t', line.find('\t', line.find('\t') + 1) + 1);
            accounts.push_back(line.substr(a + 1, line.find('\t', a + 1) - a - 1));
            start = end + 1;
        }
        return accounts;
    };
    const CliRun view = runCliArguments(app.folder.path(), {"list", "--view", "linked"});
    EXPECT_EQ(view.exitCode, 0) << view.err;
    EXPECT_EQ(accountsOf(view.out), (std::vector<std::string>{"alice", "bob", "carol", "gina\\x1B"}));
    EXPECT_EQ(view.err, "疑似同一人（同一手机号或支付宝）：共 4 个账号\n当前共有：4 个客户\n");

    const CliRun linkedTo = runCliArguments(app.folder.path(), {"list", "--linked-to", "bob"});
    EXPECT_EQ(linkedTo.exitCode, 0) << linkedTo.err;
    EXPECT_EQ(accountsOf(linkedTo.out), (std::vector<std::string>{"carol", "bob", "alice"}));
    EXPECT_EQ(linkedTo.err, "与 bob 同一手机号或支付宝的账号\n当前共有：3 个客户\n");

    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"list", "--linked-to"}, std::vector<std::string>{"list", "--linked-to", ""},
          std::vector<std::string>{"list", "--linked-to", "bob", "--field", "手机", "--keyword", "1"}})
        EXPECT_EQ(runCliArguments(app.folder.path(), args).exitCode, 2) << args.size();
}

TEST(LinkedCommand, anUnknownKindIsAUsageError)
{
    TestApp app;
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"linked", "--by", "qq"}, std::vector<std::string>{"linked", "--by"},
          std::vector<std::string>{"linked", "tel"}}) {
        const CliRun run = runCliArguments(app.folder.path(), args);
        EXPECT_EQ(run.exitCode, 2) << args.back();
        EXPECT_NE(run.err.find("linked [--by tel|zfb]"), std::string::npos);
    }
}

} // namespace
} // namespace kelvane::test
