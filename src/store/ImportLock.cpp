/*
 * Passes the import lock's requests to the database backend under the connection's lock, keeping
 * the session that took it so that stillHeld() can tell when that session is gone.
 */
#include "store/ImportLock.h"

#include "store/CustomerDatabase.h"

namespace kelvane {

ImportLock::Take ImportLock::tryTake()
{
    if (held_)
        return Take::Taken;
    const auto guard = db_.lock();
    // Without a database there is nobody to wait for; the import's first statement fails instead.
    DatabaseBackend *backend = db_.backend();
    const Take taken = backend ? backend->takeImportLock(session_) : Take::Taken;
    held_ = taken == Take::Taken;
    return taken;
}

std::string ImportLock::holder() const
{
    const auto guard = db_.lock();
    DatabaseBackend *backend = db_.backend();
    return backend ? backend->importLockHolder() : std::string();
}

bool ImportLock::stillHeld()
{
    if (!held_)
        return false;
    const auto guard = db_.lock();
    DatabaseBackend *backend = db_.backend();
    // With no backend, a lock that tryTake() granted without one still counts as held.
    return !backend || backend->importLockStillHeld(session_);
}

void ImportLock::release()
{
    if (!held_)
        return;
    // Cleared first, so a later call, the destructor's included, does nothing.
    held_ = false;
    const auto guard = db_.lock();
    if (DatabaseBackend *backend = db_.backend())
        backend->releaseImportLock();
}

} // namespace kelvane
