// A temporary one-column table of texts that a query reads, for value lists too long to bind one by one.
#pragma once

#include <string>
#include <vector>

namespace kelvane {

class CustomerDatabase;
struct DeduplicationMark;

// Empties `table` (a "temp." name, made when missing, column v) and puts the distinct `values` in it.
// Its writes leave the de-duplication mark as it was: they cannot make duplicate customers or orders.
bool storeTemporaryValues(CustomerDatabase &db, DeduplicationMark &mark, const std::string &table,
                          const std::vector<std::string> &values);

} // namespace kelvane
