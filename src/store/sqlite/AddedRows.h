// The undo record on the file of a change that only adds rows to the two tables (the order report import): a
// copy of the rows it added, in the tables kelvane_undo_added_customer and kelvane_undo_added_order, written by
// SQL in the same transaction as the rows themselves. It takes a fraction of the work of a changeset, which SQLite's
// session extension writes by reading every added row back one by one.
//
// It is undone as an inverted changeset is applied: a row added goes only while it is exactly as the change
// left it, and comes back (when the undo is itself undone) only while its id is free. Any other row counts
// as a conflict, and the caller then rolls everything back.
#pragma once

#include "store/backend/SqlValue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelvane {

class FileDatabase;

namespace AddedRows {

// The highest ids of the two tables, read right after BEGIN: every row of the transaction comes after them.
struct Start {
    std::int64_t lastCustomer = 0;
    std::int64_t lastOrder = 0;
};

// The last ids now (zero for an empty table); nothing when they cannot be read.
bool readStart(FileDatabase &db, Start &start);

// Whether the transaction added any row after `start`.
bool anyAdded(FileDatabase &db, const Start &start, bool &added);

// Copies the rows after `start` into the record of `point` as its `batch`.
bool copy(FileDatabase &db, const Start &start, std::int64_t point, std::int64_t batch);

// Removes the rows of the points that `points` (a parenthesised query of their ids, with `params`) selects.
bool drop(FileDatabase &db, const std::string &points, const SqlParams &params);

// Takes the rows of `point` away again (`redo` false) or adds them back (`redo` true), leaving every row
// that is not as the change left it and counting it in `conflicts`, and every row to add back whose account
// or order number another row holds by now in `keysTaken`. False when a statement failed.
bool apply(FileDatabase &db, std::int64_t point, bool redo, std::int64_t &conflicts, std::int64_t &keysTaken);

// Adds to the ids those of the recorded rows that carry `account` (none for an empty account).
bool findRowsOf(FileDatabase &db, const std::string &account, std::vector<std::int64_t> &customerIds,
                std::vector<std::int64_t> &orderIds);

// Removes the recorded rows that carry `account` or have one of the ids, counting them in `removed` and
// adding their points to `points`.
bool eraseRowsOf(FileDatabase &db, const std::string &account, const std::vector<std::int64_t> &customerIds,
                 const std::vector<std::int64_t> &orderIds, std::int64_t &removed, std::vector<std::int64_t> &points);

// Whether the point still holds a recorded row.
bool holdsRows(FileDatabase &db, std::int64_t point, bool &holds);

} // namespace AddedRows

} // namespace kelvane
