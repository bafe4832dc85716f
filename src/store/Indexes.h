// Lookup indexes added when the database opens. They change no result: they only make the
// look-ups by account, phone and order number and the de-duplication fast on large tables.
#pragma once

namespace kelvane {

class CustomerDatabase;

// Creates the indexes that are missing; false when one could not be made (a read-only file,
// say), which leaves the database fully usable, only slower.
bool ensureIndexes(CustomerDatabase &db);

// True when at least one of the indexes is not there yet: a database new to this program, whose
// first opening builds them over every row.
bool indexesMissing(CustomerDatabase &db);

} // namespace kelvane
