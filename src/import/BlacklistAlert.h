// Tells the seller, at the end of an order import, which of the new orders belong to blacklisted buyers.
#pragma once

#include "store/LinkedKeys.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvane {

struct AppState;
class CustomerDatabase;
class Host;

// A buyer of a new order who is not blacklisted but shares a phone or an Alipay account with a customer who
// is: the same person back under another account, perhaps.
struct LinkedBuyer {
    std::string account;
    std::string blacklistedAccount;
    LinkKind kind = LinkKind::Phone; // what they share
    std::string key;                 // its value as compared
};

struct BlacklistedOrders {
    std::int64_t firstNewOrderId = 0;  // the orders of the import have this id or a higher one
    std::int64_t orders = 0;           // new orders whose buyer is blacklisted
    std::vector<std::string> accounts; // those buyers, in the order of their first new order
    std::vector<LinkedBuyer> linked;   // buyers linked to the blacklist, in the order of their first new order
};

// The question after the alert in the window.
inline constexpr const char *kListBlacklistedBuyersQuestion = "要在列表中只显示这些客户吗？";

// The ids the next stored order and customer will have at least: taken before an import starts.
std::int64_t nextOrderId(CustomerDatabase &db);
std::int64_t nextCustomerId(CustomerDatabase &db);

// The ids of the orders one import stored, as runs of consecutive ids. Another program storing orders at
// the same time gives its orders ids between them: only these are the import's own.
class StoredOrderIds {
public:
    using Run = std::pair<std::int64_t, std::int64_t>; // first and last id, both included

    void add(std::int64_t first, std::int64_t last);
    void add(std::int64_t id) { add(id, id); }
    const std::vector<Run> &runs() const { return runs_; }

private:
    std::vector<Run> runs_;
};

// The orders of `stored` whose buyer was stored before `firstNewCustomerId` and is on the blacklist. A buyer
// the import itself added was not known, so not blacklisted, when the seller chose to import. Beside them, the
// buyers of those orders, new or known, who are not blacklisted and share a phone or an Alipay account with a
// blacklisted customer, each once with the first such customer (by id), the phone first. None when the
// import stored no order.
BlacklistedOrders findBlacklistedOrders(CustomerDatabase &db, const StoredOrderIds &stored,
                                        std::int64_t firstNewCustomerId);

// The linked buyers of findBlacklistedOrders alone: the buyers of `stored`'s orders who are not blacklisted
// but share a phone or an Alipay account with a blacklisted customer. Nothing when the database could not
// be read.
std::optional<std::vector<LinkedBuyer>> findBuyersLinkedToBlacklist(CustomerDatabase &db, const StoredOrderIds &stored);

// "本次导入的订单中有 3 笔属于黑名单客户（2 个）：a、b，发货前请留意！" with at most the first five
// accounts ("等" follows when there are more); then, for buyers linked to the blacklist,
// "以下买家与黑名单客户的手机号或支付宝相同：" and a line for each of the first five ("c（与黑名单客户 b 的手机相同：
// 13800138000）", "等 N 个" after them). Empty when there are none.
std::string blacklistAlertText(const BlacklistedOrders &found);

// Shows the alert and, when blacklisted buyers have new orders, asks whether to list them; on yes the list
// shows exactly them. Does nothing when there are none. True when the list was asked to show them.
bool offerBlacklistedBuyers(AppState &state, Host &host, const BlacklistedOrders &found);

} // namespace kelvane
