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

// Reads the customers of `allCustomersSql` (the id of every customer, in the list's order) and keeps those
// with two orders or more: by spend (highest first, equal spends in the query's order) when `bySpend`,
// otherwise in the query's order. A customer's orders are those whose account is the customer's account;
// an order without an account belongs to nobody. A spend adds up the customer's orders in the order they
// were stored. Only the repeat buyers' ids and spends are held, whatever the number of customers.
// False when the database could not be read.
bool readRepeatBuyers(CustomerDatabase &db, const std::string &allCustomersSql, bool bySpend, RepeatBuyerList &list);

} // namespace kelvane
