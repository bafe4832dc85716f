// Keeps one customer per Taobao account and one order per order number, the newest row winning.
#pragma once

#include "state/DeduplicationMark.h"

namespace kelvane {

class CustomerDatabase;

// True when both marks are valid and the data did not change from one to the other.
bool sameMark(const DeduplicationMark &a, const DeduplicationMark &b);

// Deletes every customer row whose account (and every order row whose order number) occurs again
// in a row with a higher id; rows without an account, or without an order number, count as one
// group. Skipped when `mark` shows that nothing changed since the last run. Reports nothing:
// a failure leaves the tables as they were and the mark cleared, so the next fill tries again.
void removeDuplicateRows(CustomerDatabase &db, DeduplicationMark &mark);

// For the caller's own writes to temporary tables, which cannot create duplicates: call with the
// connection locked, giving the total changes from before those writes.
void keepMarkAfterOwnWrites(CustomerDatabase &db, DeduplicationMark &mark, std::int64_t changesBefore);

} // namespace kelvane
