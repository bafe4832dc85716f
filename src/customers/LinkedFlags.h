// "黑白名单" following the person: the accounts linked to the selected customers (the same phone or Alipay
// account, see LinkedAccounts) that are not selected themselves get the flag the selection gives their
// linked customer, when the seller says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {

class CustomerDatabase;

struct FlagChange {
    std::int64_t id = 0;
    bool blacklisted = false; // the flag it is to have
};

// The linked accounts outside `selected` whose flag would change: each is to have the flag its selected
// customer has once flipped, blacklisted when several of them would differ (a seller blacklisting one of
// them means the person). In the order of their ids. Over more than `largeSelection` customers the groups
// of the whole register are read at once instead of each customer's links. Nothing when the database could
// not be read.
std::optional<std::vector<FlagChange>>
linkedFlagChanges(CustomerDatabase &db, const std::vector<std::int64_t> &selected, std::size_t largeSelection);

// The offer asked after "黑白名单"'s own question (否 by default): "同时处理与其相同手机号或支付宝的 N 个账号？…".
std::string linkedFlagsQuestion(std::size_t accounts);

} // namespace kelvane
