// Keeps one customer per Taobao account and one order per order number, the newest row winning.
//
// A duplicate can only come from a row that was added or whose key changed. The connection records the
// keys of every such row it writes itself (temporary triggers, so the database does the recording); a fill
// checks just those keys. The whole tables are checked when the connection is new to the check, after
// another program committed to the file, since its rows were not recorded, and every time on a server,
// which does not tell of other agents' commits, until the server holds each key once itself (its unique
// keys, made by the owner's program): then nothing is checked at all.
#pragma once

#include "state/DeduplicationMark.h"

#include <cstdint>
#include <functional>

namespace kelvane {

class CustomerDatabase;

// True when both marks are valid and the data did not change from one to the other.
bool sameMark(const DeduplicationMark &a, const DeduplicationMark &b);

// True when the next removeDuplicateRows has to read the whole tables (a check that takes seconds on a
// large database), false when it only checks the keys this connection wrote since the last check.
bool wholeCheckDue(CustomerDatabase &db, const DeduplicationMark &mark);

// Deletes every customer row whose account (and every order row whose order number) occurs again in a
// row with a higher id; rows without an account, or without an order number, count as one group.
// Reports nothing: a failure leaves the tables as they were and the mark cleared, so the next fill
// tries again with the whole tables. The whole check gives the connection to other threads every few
// hundredths of a second, and stops there (as a failure would) when `giveWay` gives true. Gives true
// when rows were deleted.
bool removeDuplicateRows(CustomerDatabase &db, DeduplicationMark &mark, const std::function<bool()> &giveWay = {});

// For the caller's own writes to temporary tables, which cannot create duplicates: call with the
// connection locked, giving the total changes from before those writes.
void keepMarkAfterOwnWrites(CustomerDatabase &db, DeduplicationMark &mark, std::int64_t changesBefore);

} // namespace kelvane
