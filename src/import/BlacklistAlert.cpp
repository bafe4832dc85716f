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
    return found;
}

std::string blacklistAlertText(const BlacklistedOrders &found)
{
    if (found.orders == 0)
        return {};
    std::string shown;
    for (std::size_t i = 0; i < found.accounts.size() && i < kAccountsShown; ++i)
        shown += (i > 0 ? "、" : "") + found.accounts[i];
    if (found.accounts.size() > kAccountsShown)
        shown += " 等";
    return "本次导入的订单中有 " + std::to_string(found.orders) + " 笔属于黑名单客户（" +
           std::to_string(found.accounts.size()) + " 个）：" + shown + "，发货前请留意！";
}

bool offerBlacklistedBuyers(AppState &state, Host &host, const BlacklistedOrders &found)
{
    const std::string alert = blacklistAlertText(found);
    if (alert.empty())
        return false;
    const MessageResult answer = host.message(alert + "\r\n\r\n" + kListBlacklistedBuyersQuestion,
                                              MessageStyle::YesNo | MessageStyle::IconWarning, kNoticeCaption);
    if (answer != MessageResult::Yes)
        return false;
    startNewBlacklistOrdersSearch(state, host, found.firstNewOrderId);
    return true;
}

} // namespace kelvane
