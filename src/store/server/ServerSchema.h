// The layout of the register on a server, in one place: the two tables with the columns of the file's
// template (see RegisterTables), the functions and triggers that make them behave as the file does, the
// tables and triggers of the undo records (read and written by ServerUndoRecord) and a row with the version
// of this layout. The lookup indexes are added as on the file, when the register opens (kLookupIndexes).
// An empty database is set up the first time the program connects to it; one set up by a newer or an
// older program is refused with a message that says so, instead of failing on the first query.
//
// What the server keeps beside the tables, so that it behaves as the file does:
// - Texts compare byte by byte (collation "C"), as SQLite compares them: the same order of rows, and
//   ILIKE folds the case of ASCII letters alone, as SQLite's LIKE does. No length limit: SQLite keeps none.
// - A new row without an id gets the highest id plus one, as SQLite gives a row id, and notes it for
//   lastInsertRowId(); two sessions adding rows take turns (a lock held to the end of the transaction).
// - Every statement that changes a table notifies the other sessions when it commits (LISTEN/NOTIFY),
//   which is how another program's write is noticed, as SQLite's data_version tells.
// - While a transaction records a change for the undo (kelvane.undo_target set), triggers copy each
//   changed row as it was and as it is into the undo tables, in the same transaction (see ServerUndoRecord).
//   Row-level security keeps each login to the points and rows in its own name.
// - Each account and each order number is held once (a unique index, NULL counting as one value), where
//   the file keeps its format and the list's fill removes a second row: made with the tables, or for a
//   register of an earlier version by its owner's program when it adds the lookup indexes, the duplicates
//   removed first as a fill removes them (the newest row kept).
#pragma once

#include "store/backend/RegisterTables.h"

#include <string>
#include <vector>

namespace kelvane {

class ServerConnection;

// True (one boolean value) when the server holds each login to its own undo records: the three tables
// with a login column each and row-level security on them.
inline constexpr const char *kUndoRecordsOwnedQuery =
    "count(*) = 3 FROM pg_class c WHERE c.oid IN (to_regclass('kelvane_undo_point'), "
    "to_regclass('kelvane_undo_customer'), to_regclass('kelvane_undo_order')) AND c.relrowsecurity AND "
    "EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attname = 'login' AND NOT "
    "a.attisdropped)";

// The unique index that holds the table's key once, and the statement that makes it.
std::string uniqueKeyName(const RegisterTable &table);
std::string uniqueKeyStatement(const RegisterTable &table);

// The layout this program writes and reads, and the one before the customers' totals, which it brings up to
// date when its owner connects.
inline constexpr int kServerSchemaVersion = 2;
inline constexpr int kServerSchemaVersionBeforeTotals = 1;

// Sets up an empty database, or checks the version of one set up before. Empty when the database can be
// used (a layout of version 1 once upgradeServerSchema has run); else the message for the user.
std::string prepareServerSchema(ServerConnection &server);

// True while the layout is version 1.
bool serverUpgradeDue(ServerConnection &server);

// Brings a layout of version 1 up to this version, counting every customer's totals once: only the owner of
// the database may (another login is told to let the owner connect first). Empty when the layout is this
// version's; else the message for the user.
std::string upgradeServerSchema(ServerConnection &server);

// The customers' totals (see the file's FileSchema), their functions and triggers, with `schema` the quoted schema
// the functions run in.
std::vector<std::string> totalsStatements(const std::string &schema);

// The keys of the program's advisory locks (with kAdvisoryLockClass): the ids of each table, taken to
// the end of a transaction that adds rows.
inline constexpr int kAdvisoryLockClass = 0x4B56;
inline constexpr int kCustomerIdLock = 1;
inline constexpr int kOrderIdLock = 2;

} // namespace kelvane
