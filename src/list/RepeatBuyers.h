// The repeat buyers of the customer list: the customers with two orders or more, biggest spenders first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvane {

class CustomerDatabase;

struct RepeatBuyerList {
    std::vector<std::int64_t> ids; // the repeat buyers' customers, in list order
    std::size_t allCustomers = 0;  // every customer the query read, for the share of repeat buyers
};

// Reads the customers of `allCustomersSql` (the id and account of every customer, in the list's order) and
// the account and amount of every order, and keeps the customers with two orders or more: by spend (highest
// first, equal spends in the query's order) when `bySpend`, otherwise in the query's order. A customer's
// orders are those whose account is the customer's account text, as the orders window shows them; an order
// without an account belongs to nobody. Only ids and accounts are held, whatever the number of customers.
// False when the database could not be read.
bool readRepeatBuyers(CustomerDatabase &db, const std::string &allCustomersSql, bool bySpend, RepeatBuyerList &list);

} // namespace kelvane
