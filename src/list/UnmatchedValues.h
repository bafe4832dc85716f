// Which lines of an advanced search found no customer: a courier's list of 500 order numbers of which
// three are unknown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

class CustomerDatabase;
struct DeduplicationMark;

// The values of the advanced search `text` (one per line, as the search takes them) that match none
// of the `listed` customers (their ids), neither in the customer's own fields nor through an order of
// theirs; each once, in the order pasted. `listed` is the search's result. Empty when the query fails.
std::vector<std::string> unmatchedSearchValues(CustomerDatabase &db, DeduplicationMark &mark, std::string_view text,
                                               const std::vector<std::int64_t> &listed);

// "有 3 行没有找到客户"
std::string unmatchedStatusText(std::size_t count);

} // namespace kelvane
