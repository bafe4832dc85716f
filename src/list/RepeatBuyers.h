// The repeat buyers of the customer list: the customers with two orders or more, biggest spenders first.
// Counting them reads every order, so each repeat buyer's place is kept for as long as the data stays
// as it was counted from: a second fill of the view, or a sort of it, then reads only the customers.
#pragma once

#include "list/CustomerRow.h"
#include "list/Deduplication.h"
#include "state/RepeatBuyerRanks.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kelvane {

class CustomerDatabase;

// Forgets the ranks unless they were counted from the data `now` describes (frees them once the
// data changed).
void dropStaleRanks(RepeatBuyerRanks &ranks, const DeduplicationMark &now);

struct RepeatBuyerList {
    std::vector<CustomerRow> rows;
    std::size_t allCustomers = 0; // every customer the query read, for the share of repeat buyers
};

// Reads the customers of `allCustomersSql` (every customer, in the list's order) and keeps the repeat
// buyers: by spend (highest first, equal spends newest first) when `bySpend`, otherwise in the query's
// order. `now` is the data's mark taken before this fill read anything; the ranks are used when they
// were counted from that same data, and counted again (and kept) otherwise. False when the database
// could not be read.
bool readRepeatBuyers(CustomerDatabase &db, const std::string &allCustomersSql, bool bySpend,
                      const DeduplicationMark &now, RepeatBuyerRanks &ranks, RepeatBuyerList &list);

} // namespace kelvane
