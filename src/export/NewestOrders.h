// The newest order of each customer for the customer table: of the orders whose ww equals the customer's,
// the one with the latest addtime, then the highest id, as columns 10 to 18 of the customer's line.
#pragma once

#include "list/CustomerRow.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelvane {

class CustomerDatabase;

// Each customer's account with the fields of its newest order, each after its comma; an account without
// an order holds the empty text.
using NewestOrderFields = std::unordered_map<std::string, std::string>;

// Reads the newest orders of the customers with one query. Up to `fewCustomers` customers the query reads
// only the orders of their accounts; for more it reads every order once, which costs less than finding
// so many accounts one by one. False when the database could not be read.
bool readNewestOrders(CustomerDatabase &db, const std::vector<CustomerRow> &customers, std::size_t fewCustomers,
                      NewestOrderFields &fields);

} // namespace kelvane
