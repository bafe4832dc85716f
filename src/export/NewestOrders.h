// Reads customers for the customer table, each with its newest order: of the orders whose ww equals the
// customer's, the one with the latest addtime, then the highest id, as columns 10 to 18 of its line.
#pragma once

#include "list/CustomerRow.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kelvane {

class CustomerDatabase;

struct CustomerWithNewestOrder {
    CustomerRow customer;
    // The fields of its newest order, each after its comma; empty fields for a customer without orders.
    std::string orderFields;
};

// The customers with these ids that are still stored, in the order of the ids, into `read` (replacing what
// it held), with one statement for them all. False when the database could not be read.
bool readCustomersWithNewestOrder(CustomerDatabase &db, std::span<const std::int64_t> ids,
                                  std::vector<CustomerWithNewestOrder> &read);

} // namespace kelvane
