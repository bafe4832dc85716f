/*
 * Sends many rows through COPY in pieces of about 1 MiB, each filled by a callback that returns
 * whether more may follow. Key lookups and inserts first fill a temporary table and then settle
 * everything in one statement; loading copies straight into the target. The temporary tables
 * outlive a call, so each use truncates them first, and all steps of a call need the same session.
 */
#include "store/server/ServerRows.h"

#include "store/server/ServerConnection.h"
#include "store/server/ServerCopy.h"

#include <libpq-fe.h>

namespace kelvane {

namespace {

// Rows are sent to the server in pieces of about this size.
constexpr std::size_t kChunkBytes = 1u << 20;

// Appends one row in COPY's format; false for a value the server cannot keep.
bool appendRow(std::string &chunk, const SqlParams &row)
{
    // On false the chunk still holds the columns appended before the refused one, so the caller
    // must give up the copy.
    for (std::size_t column = 0; column < row.size(); ++column) {
        if (!appendCopyValue(chunk, refOf(row[column]), column == 0))
            return false;
    }
    endCopyRow(chunk);
    return true;
}

} // namespace

bool findStoredKeysOnServer(ServerConnection &server, const std::string &table, const std::string &column,
                            const std::vector<std::string> &keys, std::set<std::string> &found)
{
    if (!server.run("CREATE TEMPORARY TABLE IF NOT EXISTS kelvane_keys (v text COLLATE \"C\"); TRUNCATE kelvane_keys"))
        return false;
    // Kept outside the callback, so that each piece goes on where the last one stopped.
    std::size_t next = 0;
    const bool copied = server.copyIn("COPY kelvane_keys (v) FROM STDIN", [&](std::string &chunk, bool &) {
        for (; next < keys.size() && chunk.size() < kChunkBytes; ++next) {
            // Built apart from the chunk: a key the server cannot keep is skipped whole, as it
            // cannot be stored there either.
            std::string row;
            if (appendCopyValue(row, std::string_view(keys[next]), true)) {
                chunk += row;
                endCopyRow(chunk);
            }
        }
        return next < keys.size();
    });
    if (!copied)
        return false;
    // A key listed twice comes back once; matches are added to what `found` already holds.
    const ServerResult result = server.run("SELECT DISTINCT k.v FROM kelvane_keys AS k WHERE EXISTS (SELECT 1 FROM " +
                                           table + " AS t WHERE t." + column + " = k.v)");
    if (!result)
        return false;
    for (int row = 0; row < PQntuples(result.get()); ++row)
        found.emplace(PQgetvalue(result.get(), row, 0), static_cast<std::size_t>(PQgetlength(result.get(), row, 0)));
    return true;
}

bool insertRowsOnServer(ServerConnection &server, const std::string &table, const std::string &columns,
                        const std::vector<SqlParams> &rows)
{
    // The session's own table for the rows, with the register's columns (the id, given by the INSERT, may
    // stay empty) and the order they came in.
    const std::string staged = "kelvane_staged_" + table;
    // LIKE takes over NOT NULL but not the id's default, so rows staged without an id would be
    // refused unless the constraint is dropped.
    if (!server.run("CREATE TEMPORARY TABLE IF NOT EXISTS " + staged + " (LIKE " + table +
                    ", kelvane_order bigint GENERATED ALWAYS AS IDENTITY); ALTER TABLE " + staged +
                    " ALTER COLUMN id DROP NOT NULL; TRUNCATE " + staged))
        return false;
    std::size_t next = 0;
    const bool copied =
        server.copyIn("COPY " + staged + " (" + columns + ") FROM STDIN", [&](std::string &chunk, bool &failed) {
            for (; next < rows.size() && chunk.size() < kChunkBytes; ++next) {
                if (!appendRow(chunk, rows[next])) {
                    failed = true;
                    return false;
                }
            }
            return next < rows.size();
        });
    // Sorted so that ids given by the default follow the order of `rows`.
    return copied && server.run("INSERT INTO " + table + " (" + columns + ") SELECT " + columns + " FROM " + staged +
                                " ORDER BY kelvane_order");
}

bool loadRowsOnServer(ServerConnection &server, const std::string &table, const std::string &columns,
                      const std::function<bool(SqlParams &row, bool &failed)> &next)
{
    bool readFailed = false;
    const bool copied =
        server.copyIn("COPY " + table + " (" + columns + ") FROM STDIN", [&](std::string &chunk, bool &failed) {
            SqlParams row;
            // The size is checked before a row is added: a chunk of 1,048,575 bytes still takes
            // one more and ends above the limit.
            while (chunk.size() < kChunkBytes) {
                row.clear();
                if (!next(row, readFailed)) {
                    failed = readFailed;
                    return false;
                }
                if (!appendRow(chunk, row)) {
                    failed = true;
                    return false;
                }
            }
            return true;
        });
    return copied && !readFailed;
}

} // namespace kelvane
