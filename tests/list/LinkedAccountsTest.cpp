/*
 * Pins down when two customers count as linked by phone or Alipay account, and in which order the
 * linked ones are read back. Customers go in through addLinkable; the first tests then call the
 * reading functions directly, while the last ones choose a view or start a search in the app state
 * and look at what the following ListFill lists. The comparison works on a key made from the
 * stored text, so differently written values can meet in one group. Order is part of what is
 * checked throughout: groups by key, phones before Alipay accounts, and a customer already named
 * by phone is not named again.
 */
#include "list/LinkedAccounts.h"

#include "ListTestData.h"
#include "list/ListSearch.h"
#include "store/Statement.h"
#include "support/StatementWork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace kelvane::test {
namespace {

// One pair of customers that differ only in how a value is written. For "8613800138003" and
// "138-0013-8003" the key is 13800138003: the hyphens go, and so does the leading 86, since
// exactly 11 digits remain after it.
struct LinkCase {
    LinkKind kind;
    std::string first, second; // the two customers' phones or Alipay accounts
    std::string key;           // what they are linked by; empty when they are not linked
};

// Each pair differs from every other, so that the pairs link only within themselves.
const LinkCase kLinkCases[] = {
    {LinkKind::Phone, "13800138001", "138 0013 8001", "13800138001"},
    {LinkKind::Phone, "+86 13800138002", "13800138002", "13800138002"},
    {LinkKind::Phone, "8613800138003", "138-0013-8003", "13800138003"},
    {LinkKind::Phone, "+86-138-0013-8004", "86 13800138004", "13800138004"},
    {LinkKind::Phone, "\t13800138005 ",
     "138\xE3\x80\x80"
     "0013\xEF\xBC\x8D"
     "8005",
     "13800138005"},
    // "86" stays when fewer or more than 11 digits would remain.
    {LinkKind::Phone, "8612345678", "12345678", ""},
    {LinkKind::Phone, "86123456789012", "123456789012", ""},
    {LinkKind::Phone, "0571-8888 6666", "057188886666", "057188886666"},
    // Masked numbers and empty ones belong to no one in particular.
    {LinkKind::Phone, "138****1234", "138****1234", ""},
    {LinkKind::Phone,
     "139\xEF\xBC\x8A\xEF\xBC\x8A\xEF\xBC\x8A\xEF\xBC\x8A"
     "1234",
     "139\xEF\xBC\x8A\xEF\xBC\x8A\xEF\xBC\x8A\xEF\xBC\x8A"
     "1234",
     ""},
    {LinkKind::Phone, "", "", ""},
    {LinkKind::Phone, " - ", "--", ""},
    {LinkKind::Alipay, "Sunny01@QQ.com", "sunny01@qq.com", "sunny01@qq.com"},
    {LinkKind::Alipay, "  buyer02 ", "buyer02\t", "buyer02"},
    {LinkKind::Alipay, "\xE5\xBC\xA0\xE4\xB8\x89", "\xE5\xBC\xA0\xE4\xB8\x89", "\xE5\xBC\xA0\xE4\xB8\x89"},
    // Only ASCII letters are compared without case.
    {LinkKind::Alipay, "\xC3\x84rger03@x.cn", "\xC3\xA4rger03@x.cn", ""},
    {LinkKind::Alipay, "buy***@163.com", "buy***@163.com", ""},
    {LinkKind::Alipay, "", "", ""},
    {LinkKind::Alipay, "   ", " ", ""},
};

// Customer is filled by position, with the Alipay account before the phone, the reverse of this
// function's parameters. Swapping the two would still compile and would test the wrong kind of
// link.
std::int64_t addLinkable(TestApp &app, const std::string &ww, const std::string &tel, const std::string &zfb)
{
    return addFullCustomer(app, Customer{ww, "", zfb, tel, "", "", "", ""});
}

// Holds its own copy of a group so that whole lists of groups can be compared with EXPECT_EQ, the
// order of the groups and of the ids within them included.
struct ReadGroup {
    std::string key;
    std::vector<std::int64_t> ids;
    bool operator==(const ReadGroup &) const = default;
};

std::vector<ReadGroup> groupsOf(TestApp &app, LinkKind kind)
{
    std::vector<ReadGroup> groups;
    // Each group is checked to be of the kind asked for, then copied within the callback, so
    // nothing refers to the reader's group after the call.
    EXPECT_TRUE(readLinkedGroups(app.db(), kind, [&](const LinkedGroup &group) {
        EXPECT_EQ(group.kind, kind);
        groups.push_back({group.key, group.ids});
    }));
    return groups;
}

TEST(LinkedAccounts, customersAreLinkedByTheirPhoneOrAlipayAccountAsCompared)
{
    TestApp app;
    std::map<LinkKind, std::vector<ReadGroup>> expected;
    // Runs on across all cases, so every customer gets an account name of its own.
    int number = 0;
    for (const LinkCase &c : kLinkCases) {
        const bool phone = c.kind == LinkKind::Phone;
        std::vector<std::int64_t> ids;
        for (const std::string &value : {c.first, c.second}) {
            // Only the field of the case's kind is filled. The other stays empty, and empty values
            // link nobody, so a pair cannot meet by the wrong kind.
            const std::string ww = "buyer" + std::to_string(++number);
            ids.push_back(addLinkable(app, ww, phone ? value : "", phone ? "" : value));
        }
        // A pair without a key must be missing from the result altogether; it is not expected as a
        // group with an empty key.
        if (!c.key.empty())
            expected[c.kind].push_back({c.key, ids});
    }
    // The table lists the cases by topic, but the reader returns groups by ascending key:
    // 057188886666 comes before 13800138001 although its case stands later.
    for (auto &[kind, groups] : expected)
        std::sort(groups.begin(), groups.end(), [](const ReadGroup &a, const ReadGroup &b) { return a.key < b.key; });
    EXPECT_EQ(groupsOf(app, LinkKind::Phone), expected[LinkKind::Phone]);
    EXPECT_EQ(groupsOf(app, LinkKind::Alipay), expected[LinkKind::Alipay]);
}

TEST(LinkedAccounts, aCustomersLinkedAccountsAreTheOthersSharingItsPhoneOrAlipayAccount)
{
    TestApp app;
    const std::int64_t alice = addLinkable(app, "alice", "138 0000 0001", "alice@qq.com");
    const std::int64_t bob = addLinkable(app, "bob", "13800000001", "bob@qq.com");
    const std::int64_t carol = addLinkable(app, "carol", "13900000003", "ALICE@qq.com");
    const std::int64_t dave = addLinkable(app, "dave", "+8613800000001", "Alice@QQ.com");
    // A masked value gives no key, so erin stays out of alice's links.
    addLinkable(app, "erin", "138****0001", "al***@qq.com");
    app.db().execute("UPDATE main_vexa SET yn='true' WHERE id=?", {carol});

    const auto linked = accountsLinkedTo(app.db(), alice);
    ASSERT_TRUE(linked);
    ASSERT_EQ(linked->size(), 3u);
    // dave shares both and is named once, by the phone.
    EXPECT_EQ((*linked)[0].id, bob);
    EXPECT_EQ((*linked)[0].kind, LinkKind::Phone);
    EXPECT_EQ((*linked)[0].key, "13800000001");
    EXPECT_EQ((*linked)[1].id, dave);
    EXPECT_EQ((*linked)[1].kind, LinkKind::Phone);
    EXPECT_EQ((*linked)[2].id, carol);
    EXPECT_EQ((*linked)[2].ww, "carol");
    EXPECT_EQ((*linked)[2].kind, LinkKind::Alipay);
    EXPECT_EQ((*linked)[2].key, "alice@qq.com");
    EXPECT_TRUE((*linked)[2].blacklisted);
    EXPECT_FALSE((*linked)[0].blacklisted);

    // A customer with neither value gets an empty list, which differs from the missing result that
    // the ASSERT_TRUE guards against.
    const auto none = accountsLinkedTo(app.db(), addLinkable(app, "frank", "", ""));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST(LinkedAccounts, eachLinkedCustomerIsListedOnceGroupByGroup)
{
    TestApp app;
    const std::int64_t a = addLinkable(app, "a", "13900000002", "zz@qq.com");
    const std::int64_t b = addLinkable(app, "b", "13900000002", "");
    const std::int64_t c = addLinkable(app, "c", "13800000009", "zz@qq.com");
    const std::int64_t d = addLinkable(app, "d", "13100000001", "aa@qq.com");
    const std::int64_t e = addLinkable(app, "e", "13100000001", "");
    const std::int64_t f = addLinkable(app, "f", "", "aa@qq.com");
    addLinkable(app, "g", "13700000000", "gg@qq.com");

    // Receives the full list, while the callback gets just the first 3 ids, a cut that falls
    // inside the group of a and b.
    std::vector<std::int64_t> ids;
    std::vector<std::int64_t> firstIds;
    ASSERT_TRUE(
        readLinkedCustomers(app.db(), ids, 3, [&](const std::vector<std::int64_t> &first) { firstIds = first; }));
    // The phone groups by phone, then the Alipay groups without those listed already.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{d, e, a, b, f, c}));
    EXPECT_EQ(firstIds, (std::vector<std::int64_t>{d, e, a}));
}

// The groups come from the keys' index, in its order: without the index the database would work out every
// customer's key and sort them all, several times the work.
TEST(LinkedAccounts, theGroupsAndOneCustomersLinksAreReadFromTheKeysIndexes)
{
    TestApp app;
    if (app.server)
        GTEST_SKIP() << "counts the steps of SQLite's statements";
    {
        Transaction batch(app.db());
        // Phones repeat after 2900 customers, so the last 100 pair up with the first 100, which
        // gives the 100 phone groups expected below. Alipay accounts repeat after 2950, which
        // gives 50 pairs.
        for (int i = 0; i < 3000; ++i)
            addLinkable(app, "buyer" + std::to_string(i), "138" + std::to_string(10000000 + i % 2900),
                        "pay" + std::to_string(i % 2950) + "@qq.com");
        ASSERT_TRUE(batch.commit());
    }
    auto work = [&app](const std::function<void()> &read) {
        StatementWork counted(app.db());
        read();
        return counted.thousands();
    };
    auto readAll = [&app] {
        for (const LinkKind kind : kLinkKinds)
            readLinkedGroups(app.db(), kind, [](const LinkedGroup &) {});
    };
    auto readOne = [&app] { accountsLinkedTo(app.db(), 1); };
    // Both measurements with the indexes have to be taken before the loop below drops them.
    const std::int64_t groupsIndexed = work(readAll);
    const std::int64_t oneIndexed = work(readOne);
    ASSERT_EQ(groupsOf(app, LinkKind::Phone).size(), 100u);
    for (const LinkKind kind : kLinkKinds)
        ASSERT_TRUE(app.db().execute(std::string("DROP INDEX ") + linkedKeyIndex(kind)));
    // The groups are the same without the indexes; only the work to find them grows.
    EXPECT_EQ(groupsOf(app, LinkKind::Phone).size(), 100u);
    EXPECT_LT(groupsIndexed * 3, work(readAll));
    EXPECT_LE(oneIndexed, 1);
    EXPECT_GT(work(readOne), 20);
}

} // namespace
} // namespace kelvane::test

namespace kelvane::test {
namespace {

// a and b share a phone, b and c an Alipay account, e and f a phone; d shares nothing.
void addLinkedShop(TestApp &app)
{
    addLinkable(app, "a", "13900000002", "");
    addLinkable(app, "b", "139-0000-0002", "Pay@qq.com");
    addLinkable(app, "c", "13800000003", "pay@qq.com");
    addLinkable(app, "d", "13700000004", "d@qq.com");
    addLinkable(app, "e", "13100000001", "ee@qq.com");
    addLinkable(app, "f", "+86 131 0000 0001", "");
    // c is the one customer with a qq. The sort by column 2 puts it last, after the other four,
    // which come from the last added to the first.
    app.db().execute("UPDATE main_vexa SET qq=? WHERE ww=?", {"9", "c"});
}

TEST(LinkedAccountsView, listsTheGroupsGroupByGroupAndEveryCommandSeesThem)
{
    TestApp app;
    addLinkedShop(app);
    chooseListView(app.state, app.host, ListView::Linked);
    const ListFillResult own = ListFill(app.state, app.host);
    ASSERT_TRUE(own.ok);
    // The phones in their order (131…, 139…), then the Alipay groups of those not listed yet.
    EXPECT_EQ(accounts(app, own), accounts({"e", "f", "a", "b", "c"}));
    EXPECT_EQ(app.host.lastStatus(0), "疑似同一人（同一手机号或支付宝）：共 5 个账号");
    EXPECT_EQ(app.host.lastStatus(1), "当前共有：5 个客户");
    EXPECT_EQ(checkedListView(app.state), ListView::Linked);

    // A sort orders the same customers.
    ASSERT_TRUE(sortByColumn(app.state, app.host, 2));
    EXPECT_EQ(accounts(app, ListFill(app.state, app.host)), accounts({"f", "e", "b", "a", "c"}));
    // Sorting by this column brings back the group order that the first fill had.
    ASSERT_TRUE(sortByColumn(app.state, app.host, kListOrderColumn));
    EXPECT_EQ(accounts(app, ListFill(app.state, app.host)), accounts({"e", "f", "a", "b", "c"}));
}

TEST(LinkedAccountsView, anAccountsLinkedAccountsAreListedWithIt)
{
    TestApp app;
    addLinkedShop(app);
    ASSERT_TRUE(startLinkedToSearch(app.state, app.host, "b"));
    const ListFillResult linked = ListFill(app.state, app.host);
    // The account searched for is listed too: b itself, a by the phone and c by the Alipay
    // account, the last added first.
    EXPECT_EQ(accounts(app, linked), accounts({"c", "b", "a"}));
    EXPECT_EQ(app.host.lastStatus(0), "与 b 同一手机号或支付宝的账号");
    EXPECT_FALSE(checkedListView(app.state));

    ASSERT_TRUE(startLinkedToSearch(app.state, app.host, "d"));
    EXPECT_EQ(accounts(app, ListFill(app.state, app.host)), accounts({"d"}));
    // An unknown account still starts a search, whose fill finds nobody, whereas an empty account
    // is refused at the start.
    ASSERT_TRUE(startLinkedToSearch(app.state, app.host, "nobody"));
    EXPECT_TRUE(ListFill(app.state, app.host).ids->empty());
    EXPECT_FALSE(startLinkedToSearch(app.state, app.host, ""));
}

} // namespace
} // namespace kelvane::test
