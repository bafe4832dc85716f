#include "import/BlacklistAlert.h"

#include "list/ListSearch.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "store/Statement.h"

#include <algorithm>
#include <set>

namespace kelvane {

namespace {

constexpr std::size_t kAccountsShown = 5;

// The buyers of the new orders of ids `first` to `last` that are not blacklisted, in the order of their
// first new order, each with the blacklisted customers that share its key of `kind`, by id: the few new
// orders are read by their ids and the others through the key's index.
std::string linkedBuyersSql(LinkKind kind)
{
    return "SELECT m.ww, b.ww, " + linkedKeySql(kind, "m") +
           " FROM (SELECT ww, min(id) AS first FROM vexa_com NOT INDEXED WHERE id BETWEEN ? AND ? GROUP BY ww) o "
           "JOIN main_vexa m ON m.ww = o.ww JOIN main_vexa b ON " +
           linkedKeySql(kind, "b") + " = " + linkedKeySql(kind, "m") +
           " WHERE (m.yn IS NULL OR m.yn <> ?) AND b.yn = ? AND b.id <> m.id ORDER BY o.first, b.id";
}

// Adds the linked buyers of the runs' orders to `found`, each buyer once.
bool findLinkedBuyers(CustomerDatabase &db, const std::vector<StoredOrderIds::Run> &runs,
                      std::vector<LinkedBuyer> &found)
{
    std::set<std::string> seen;
    for (const LinkKind kind : kLinkKinds) {
        Statement query(db, linkedBuyersSql(kind));
        if (!query.ok())
            return false;
        for (const auto &[first, last] : runs) {
            if (!query.bind({first, last, std::string("true"), std::string("true")}))
                return false;
            while (query.step() == Statement::Step::Row) {
                const std::string account = query.text(0);
                if (seen.insert(account).second)
                    found.push_back({account, query.text(1), kind, query.text(2)});
            }
            query.reset();
        }
    }
    return true;
}

std::int64_t nextId(CustomerDatabase &db, const char *lastIdQuery)
{
    Statement last(db, lastIdQuery);
    return last.ok() && last.step() == Statement::Step::Row ? last.integer(0) + 1 : 1;
}

} // namespace

std::int64_t nextOrderId(CustomerDatabase &db)
{
    return nextId(db, "SELECT max(id) FROM vexa_com");
}

std::int64_t nextCustomerId(CustomerDatabase &db)
{
    return nextId(db, "SELECT max(id) FROM main_vexa");
}

void StoredOrderIds::add(std::int64_t first, std::int64_t last)
{
    if (!runs_.empty() && runs_.back().second + 1 == first)
        runs_.back().second = last;
    else
        runs_.emplace_back(first, last);
}

BlacklistedOrders findBlacklistedOrders(CustomerDatabase &db, const StoredOrderIds &stored,
                                        std::int64_t firstNewCustomerId)
{
    BlacklistedOrders found;
    // A batch rolled back and stored again may have taken ids below those of the batches before it.
    std::vector<StoredOrderIds::Run> runs = stored.runs();
    std::sort(runs.begin(), runs.end());
    if (runs.empty())
        return found;
    found.firstNewOrderId = runs.front().first;
    // The new orders are few beside the table: read by their ids, look each buyer up by account. Left to
    // itself the planner reads the whole index of accounts for the GROUP BY instead, every order ever stored.
    // The id bound on the buyer is a range of the same index: the buyers the import added, about half of a
    // month's orders, are passed over there instead of each being read from the table for its flag.
    Statement query(db, "SELECT o.ww, count(*) FROM vexa_com o NOT INDEXED WHERE o.id BETWEEN ? AND ? AND EXISTS "
                        "(SELECT 1 FROM main_vexa m WHERE m.ww = o.ww AND m.id < ? AND m.yn = ?) "
                        "GROUP BY o.ww ORDER BY min(o.id)");
    if (!query.ok())
        return found;
    // Runs in the order of their ids, so an account first seen in an earlier run keeps its place.
    std::set<std::string> seen;
    for (const auto &[first, last] : runs) {
        if (!query.bind({first, last, firstNewCustomerId, std::string("true")}))
            return {};
        while (query.step() == Statement::Step::Row) {
            const std::string account = query.text(0);
            if (seen.insert(account).second)
                found.accounts.push_back(account);
            found.orders += query.integer(1);
        }
        query.reset();
    }
    findLinkedBuyers(db, runs, found.linked);
    return found;
}

std::optional<std::vector<LinkedBuyer>> findBuyersLinkedToBlacklist(CustomerDatabase &db, const StoredOrderIds &stored)
{
    std::vector<StoredOrderIds::Run> runs = stored.runs();
    std::sort(runs.begin(), runs.end());
    std::vector<LinkedBuyer> found;
    if (!findLinkedBuyers(db, runs, found))
        return std::nullopt;
    return found;
}

std::string linkedBuyersText(const std::vector<LinkedBuyer> &linked)
{
    std::string text = "以下买家与黑名单客户的手机号或支付宝相同：";
    for (std::size_t i = 0; i < linked.size() && i < kAccountsShown; ++i) {
        const LinkedBuyer &buyer = linked[i];
        text += "\r\n" + buyer.account + "（与黑名单客户 " + buyer.blacklistedAccount + " 的" +
                linkKindName(buyer.kind) + "相同：" + buyer.key + "）";
    }
    if (linked.size() > kAccountsShown)
        text += "\r\n等 " + std::to_string(linked.size()) + " 个";
    return text;
}

std::string blacklistAlertText(const BlacklistedOrders &found)
{
    std::string text;
    if (found.orders > 0) {
        std::string shown;
        for (std::size_t i = 0; i < found.accounts.size() && i < kAccountsShown; ++i)
            shown += (i > 0 ? "、" : "") + found.accounts[i];
        if (found.accounts.size() > kAccountsShown)
            shown += " 等";
        text = "本次导入的订单中有 " + std::to_string(found.orders) + " 笔属于黑名单客户（" +
               std::to_string(found.accounts.size()) + " 个）：" + shown + "，发货前请留意！";
    }
    if (!found.linked.empty())
        text += (text.empty() ? "" : "\r\n\r\n") + linkedBuyersText(found.linked);
    return text;
}

bool offerBlacklistedBuyers(AppState &state, Host &host, const BlacklistedOrders &found)
{
    const std::string alert = blacklistAlertText(found);
    if (alert.empty())
        return false;
    if (found.orders == 0) {
        host.message(alert, MessageStyle::Ok | MessageStyle::IconWarning, kNoticeCaption);
        return false;
    }
    const MessageResult answer = host.message(alert + "\r\n\r\n" + kListBlacklistedBuyersQuestion,
                                              MessageStyle::YesNo | MessageStyle::IconWarning, kNoticeCaption);
    if (answer != MessageResult::Yes)
        return false;
    startNewBlacklistOrdersSearch(state, host, found.firstNewOrderId);
    return true;
}

} // namespace kelvane
