// Lookup indexes added when the database opens. They change no result: they only make the look-ups by
// account, phone and order number, a customer's newest order and the de-duplication fast on large tables.
#pragma once

#include <functional>

namespace kelvane {

class CustomerDatabase;

// Creates the indexes that are missing and drops the ones earlier versions made in their place; false
// when one could not be made (a read-only file, say), which leaves the database fully usable, only slower.
bool ensureIndexes(CustomerDatabase &db);

// As ensureIndexes, one index after the other, telling `progress` how far the work has come in percent
// (0 to 100, never going back). SQLite reports nothing while it builds an index, so the share of each
// index is estimated from the rows of its table and the steps SQLite's program for it takes per row,
// and within an index from the steps it has taken so far.
bool ensureIndexes(CustomerDatabase &db, const std::function<void(int percent)> &progress);

// True when at least one of the indexes is not there yet: a database new to this program, or one of an
// earlier version, whose first opening builds them over every row.
bool indexesMissing(CustomerDatabase &db);

} // namespace kelvane
