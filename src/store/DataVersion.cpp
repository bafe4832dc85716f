/*
 * Asks SQLite for its data version while holding the connection; on a server there is no file
 * handle, so the answer is nullopt.
 */
#include "store/DataVersion.h"

#include "store/CustomerDatabase.h"
#include "store/Statement.h"

namespace kelvane {

std::optional<std::int64_t> dataVersion(CustomerDatabase &db)
{
    const auto guard = db.lock();
    if (!db.handle())
        return std::nullopt;
    Statement version(db, "PRAGMA data_version");
    if (version.step() != Statement::Step::Row)
        return std::nullopt;
    return version.integer(0);
}

} // namespace kelvane
