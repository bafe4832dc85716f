/*
 * Asks the open backend for its data version under the lock; nullopt without one.
 */
#include "store/DataVersion.h"

#include "store/CustomerDatabase.h"

namespace kelvane {

std::optional<std::int64_t> dataVersion(CustomerDatabase &db)
{
    const auto guard = db.lock();
    DatabaseBackend *backend = db.backend();
    return backend ? backend->dataVersion() : std::nullopt;
}

} // namespace kelvane
