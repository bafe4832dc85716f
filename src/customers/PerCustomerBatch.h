// Runs one unit of statements per customer in a few fast transactions, while every customer still
// gets its own result, as if each unit had run on its own.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace kelvane {

class ChangeRecord;
class CustomerDatabase;

// `unit(i)` runs the statements of customer i and says whether all of them succeeded; a unit that
// fails leaves no change behind. Gives the result of every unit, in order. Holds the connection
// throughout, so no other thread of the program sees a half-done batch. What the units change goes to
// `record`, transaction by transaction.
std::vector<bool> runPerCustomer(CustomerDatabase &db, ChangeRecord &record, std::size_t count,
                                 const std::function<bool(std::size_t)> &unit);

} // namespace kelvane
