/*
 * Asks the open backend for the login's rights, or allows everything without one.
 */
#include "store/TablePrivileges.h"

#include "store/CustomerDatabase.h"

namespace kelvane {

TablePrivileges tablePrivileges(CustomerDatabase &db)
{
    const auto guard = db.lock();
    DatabaseBackend *backend = db.backend();
    return backend ? backend->privileges() : TablePrivileges{};
}

} // namespace kelvane
