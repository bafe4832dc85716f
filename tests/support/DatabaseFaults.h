// Faults a test puts into the database, on the file and on the server alike: a change refused by a
// trigger, a database that refuses every write, a table that is gone.
#pragma once

#include "store/CustomerDatabase.h"

#include <string>

namespace kelvane::test {

// Makes `event` ("INSERT", "UPDATE" or "DELETE") on `table` fail for the rows where `when` holds (an SQL
// condition over old./new. columns; every row when empty). `raise` is how SQLite fails the statement
// (ABORT undoes the statement, ROLLBACK ends the whole transaction, FAIL keeps what the statement did so
// far); on the server each ends the statement and the transaction with it. False when it cannot be made.
bool refuseChanges(CustomerDatabase &db, const std::string &name, const std::string &event, const std::string &table,
                   const std::string &when = {}, const std::string &raise = "ABORT");

// Makes the database refuse every write from now on (or take them again), as a read-only file or a login
// without the right to write does. Called inside a transaction, the refusal outlasts that transaction's
// rollback when readyToRefuseWrites was called before it began.
bool refuseWrites(CustomerDatabase &db, bool refuse);
// Readies, outside a transaction, what lets a later refuseWrites outlast a rollback: on a server a setting
// made inside a transaction is undone with it, so there a trigger on every table of the register refuses
// each write, as a read-only transaction does, while a sequence's value, which no rollback undoes, says so.
bool readyToRefuseWrites(CustomerDatabase &db);
// What the database then says.
DatabaseFault refusedWritesFault();

// The text as an SQL string literal, for the body of a server function the program's connection creates:
// the program's SQL has no dollar quoting.
std::string sqlLiteral(const std::string &text);

// Removes a table, and on the server whatever depends on it.
bool dropTable(CustomerDatabase &db, const std::string &table);

} // namespace kelvane::test
