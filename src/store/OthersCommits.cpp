#include "store/OthersCommits.h"

#include "store/CustomerDatabase.h"
#include "store/DataVersion.h"
#include "store/server/ServerConnection.h"

namespace kelvane {

std::optional<std::int64_t> othersCommitsMark(CustomerDatabase &db)
{
    const auto held = db.tryLock();
    if (!held.owns_lock() || !db.isOpen())
        return std::nullopt;
    if (db.handle())
        return dataVersion(db);
    ServerConnection *server = db.server();
    if (!server || !server->connected())
        return std::nullopt;
    // A new session counts from zero again: the connection's number keeps the marks of two sessions apart.
    return static_cast<std::int64_t>(db.connectionNumber() << 40) + server->othersCommits();
}

} // namespace kelvane
