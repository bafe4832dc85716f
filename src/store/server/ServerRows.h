// Many rows at once on a server, where each statement is a round trip: the texts of a look-up and the rows
// of an insert travel in one COPY (ServerCopy) into a temporary table of the session, which the server drops
// when the session ends, and one statement does the rest.
#pragma once

#include "store/backend/SqlValue.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace kelvane {

class ServerConnection;

// Puts into `found` each of `keys` that `table`.`column` holds exactly. A text the server cannot hold (a NUL
// character) cannot be stored there either: it is left out.
bool findStoredKeysOnServer(ServerConnection &server, const std::string &table, const std::string &column,
                            const std::vector<std::string> &keys, std::set<std::string> &found);

// Adds the rows by one INSERT ... SELECT from the staged rows, in their order: the server runs one statement
// (and its triggers once) for all of them. None is added when the server refuses any.
bool insertRowsOnServer(ServerConnection &server, const std::string &table, const std::string &columns,
                        const std::vector<SqlParams> &rows);

// Adds rows as they are, ids included, by one COPY straight into the table.
bool loadRowsOnServer(ServerConnection &server, const std::string &table, const std::string &columns,
                      const std::function<bool(SqlParams &row, bool &failed)> &next);

} // namespace kelvane
