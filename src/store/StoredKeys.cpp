#include "store/StoredKeys.h"

#include "store/CustomerDatabase.h"
#include "store/Statement.h"
#include "store/server/ServerConnection.h"
#include "store/server/ServerCopy.h"

#include <libpq-fe.h>

namespace kelvane {

namespace {

bool findInFile(CustomerDatabase &db, const std::string &table, const std::string &column,
                const std::vector<std::string> &keys, std::set<std::string> &found)
{
    Statement lookup(db, "SELECT 1 FROM " + table + " WHERE " + column + "=? LIMIT 1");
    for (const std::string &key : keys) {
        if (found.contains(key))
            continue;
        if (!lookup.bindRefs({std::string_view(key)}))
            return false;
        const Statement::Step step = lookup.step();
        lookup.reset();
        if (step == Statement::Step::Error)
            return false;
        if (step == Statement::Step::Row)
            found.insert(key);
    }
    return true;
}

bool findOnServer(ServerConnection &server, const std::string &table, const std::string &column,
                  const std::vector<std::string> &keys, std::set<std::string> &found)
{
    // The session's own table for the texts, dropped by the server when the session ends. A text the
    // server cannot hold (a NUL character) cannot be stored there either: it is left out.
    if (!server.run("CREATE TEMPORARY TABLE IF NOT EXISTS kelvane_keys (v text COLLATE \"C\"); TRUNCATE kelvane_keys"))
        return false;
    std::size_t next = 0;
    const bool copied = server.copyIn("COPY kelvane_keys (v) FROM STDIN", [&](std::string &chunk, bool &) {
        constexpr std::size_t kChunkBytes = 1u << 20;
        for (; next < keys.size() && chunk.size() < kChunkBytes; ++next) {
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
    const ServerResult result = server.run("SELECT DISTINCT k.v FROM kelvane_keys AS k WHERE EXISTS (SELECT 1 FROM " +
                                           table + " AS t WHERE t." + column + " = k.v)");
    if (!result)
        return false;
    for (int row = 0; row < PQntuples(result.get()); ++row)
        found.emplace(PQgetvalue(result.get(), row, 0), static_cast<std::size_t>(PQgetlength(result.get(), row, 0)));
    return true;
}

} // namespace

bool findStoredKeys(CustomerDatabase &db, const std::string &table, const std::string &column,
                    const std::vector<std::string> &keys, std::set<std::string> &found)
{
    found.clear();
    if (keys.empty())
        return true;
    auto guard = db.lock();
    if (db.handle())
        return findInFile(db, table, column, keys, found);
    ServerConnection *server = db.server();
    return server && findOnServer(*server, table, column, keys, found);
}

} // namespace kelvane
