// One buyer whose data is asked for, to be handed over or erased: the customers stored under the account and
// the orders carrying it. A customer stored without an account is the buyer alone, without orders (an order
// without an account belongs to nobody).
#pragma once

#include "list/CustomerRow.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelvane {

class CustomerDatabase;

struct Buyer {
    std::string account;
    std::int64_t customerId = 0; // the customer, when the account is empty

    // How the texts name the buyer: the account, or "编号 12" for a customer without one.
    std::string name() const;
};

// The buyer of a listed customer.
Buyer buyerOf(const CustomerRow &row);

// The ids of the buyer's customers and orders as stored now, each in ascending order. False when the
// database could not be read.
bool readBuyerIds(CustomerDatabase &db, const Buyer &buyer, std::vector<std::int64_t> &customerIds,
                  std::vector<std::int64_t> &orderIds);

} // namespace kelvane
