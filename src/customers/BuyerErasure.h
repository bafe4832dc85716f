// "彻底删除该客户": one buyer's data deleted on request (PIPL art. 47). The buyer's customers, the orders
// carrying its account and every copy the undo records hold of them go in one transaction, which records
// nothing to take back: after it no byte of theirs is left in data.vorn, its undo records included (SQLite
// overwrites what it deletes), and on a server their rows are gone from the undo tables. Backups made before
// still hold them.
#pragma once

#include "list/Buyer.h"

#include <cstdint>
#include <string>

namespace kelvane {

struct AppState;
class Host;

inline constexpr const char *kEraseCustomerItem = "彻底删除该客户";

// The question asked first (否 by default): what goes, that it cannot be taken back, and that earlier
// backups still hold it. `customers` is the number of customers stored under the account now.
std::string eraseQuestionText(const Buyer &buyer, std::size_t customers, std::size_t orders);

// Asks, erases, says what went and refills the list. Refused with "没有删除客户的权限。" for a login that may not
// delete customers. False when nothing was erased: refused, the answer was no, nothing of the buyer was found
// (said so), or the database failed (said why; nothing is changed then).
bool eraseCustomer(AppState &state, Host &host, const Buyer &buyer);

} // namespace kelvane
