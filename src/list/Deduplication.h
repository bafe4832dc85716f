// Keeps one customer per Taobao account and one order per order number, the newest row winning.
#pragma once

namespace kelvane {

class CustomerDatabase;

// Deletes every customer row whose account (and every order row whose order number) occurs again
// in a row with a higher id; rows without an account, or without an order number, count as one
// group. Reports nothing: a failure leaves the tables as they were.
void removeDuplicateRows(CustomerDatabase& db);

} // namespace kelvane
