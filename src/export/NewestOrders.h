// Finds the newest order of customers for the customer table: the orders whose ww equals the customer's,
// by addtime descending, then by id descending, as columns 10 to 18 of the customer's line.
#pragma once

#include "list/CustomerRow.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace kelvane {

class CustomerDatabase;

class NewestOrders {
public:
    virtual ~NewestOrders() = default;
    // The customer's columns 10 to 18, each after its comma; false when the database could not be read.
    virtual bool orderFields(const std::string &ww, std::string &fields) = 0;
};

// From `scanFrom` customers on, one pass over all orders; below, a query per customer. Both give the same.
std::unique_ptr<NewestOrders> newestOrders(CustomerDatabase &db, const std::vector<CustomerRow> &customers,
                                           std::size_t scanFrom);

} // namespace kelvane
