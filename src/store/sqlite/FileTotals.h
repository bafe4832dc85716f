// Each buyer's totals on the file: the table kelvane_totals holds, for every account with at least one order,
// the customer of that account (the newest with it, the one the list's de-duplication keeps; NULL while no
// customer has it), the number of its orders, their amounts added up in the order they were stored, and the
// first and the last of their trade times that start with a day "YYYY-MM-DD" (NULL when none does). Triggers
// on the two tables keep it right in the same transaction as every change any program makes to the file.
#pragma once

#include <functional>

namespace kelvane {

class FileDatabase;

namespace FileTotals {

// True when the file has no totals yet: a register made by an earlier version.
bool missing(FileDatabase &db);

// Makes the table and its triggers and counts every account's orders, telling `onShare` the share done (0 to
// 100, never going back). Call inside a transaction, which a failure leaves to be rolled back.
bool create(FileDatabase &db, const std::function<void(int percent)> &onShare);

} // namespace FileTotals

} // namespace kelvane
