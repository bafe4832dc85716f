/*
 * Looks up many keys at once through the open backend, under the database's lock.
 */
#include "store/StoredKeys.h"

#include "store/CustomerDatabase.h"

namespace kelvane {

bool findStoredKeys(CustomerDatabase &db, const std::string &table, const std::string &column,
                    const std::vector<std::string> &keys, std::set<std::string> &found)
{
    found.clear();
    // No keys means success even when no database is open.
    if (keys.empty())
        return true;
    auto guard = db.lock();
    DatabaseBackend *backend = db.backend();
    return backend && backend->findStoredKeys(table, column, keys, found);
}

} // namespace kelvane
