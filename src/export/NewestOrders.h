// Reads customers for the customer table, each with its newest order: of the orders whose ww equals the
// customer's, the one with the latest addtime, then the highest id, as columns 10 to 18 of its line.
#pragma once

#include "list/CustomerRow.h"
#include "store/Statement.h"

#include <cstdint>
#include <string>

namespace kelvane {

class CustomerDatabase;

class CustomerWithNewestOrder {
public:
    explicit CustomerWithNewestOrder(CustomerDatabase &db);

    enum class Read { Found, Missing, Failed };

    // The customer with this id, and the fields of its newest order each after its comma (empty fields
    // for a customer without orders). Missing when no customer has the id any more.
    Read read(std::int64_t id, CustomerRow &customer, std::string &orderFields);

private:
    Statement query_;
};

} // namespace kelvane
