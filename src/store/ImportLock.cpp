#include "store/ImportLock.h"

#include "store/CustomerDatabase.h"
#include "store/ServerSchema.h"
#include "store/Statement.h"
#include "store/server/ServerConnection.h"

namespace kelvane {

namespace {

// The import's key among the program's advisory locks (kAdvisoryLockClass); pg_locks shows the two keys as
// classid and objid.
constexpr int kImportLockKey = 4;
std::string lockKeys()
{
    return std::to_string(kAdvisoryLockClass) + ", " + std::to_string(kImportLockKey);
}

bool onServer(CustomerDatabase &db)
{
    const auto guard = db.lock();
    return db.isOpen() && !db.handle();
}

// The number of the server session the connection has now; 0 when there is none.
std::uint64_t currentSession(CustomerDatabase &db)
{
    const auto guard = db.lock();
    ServerConnection *server = db.server();
    return server && server->connected() ? server->session() : 0;
}

} // namespace

ImportLock::Take ImportLock::tryTake()
{
    if (held_)
        return Take::Taken;
    if (!onServer(db_)) {
        held_ = true;
        return Take::Taken;
    }
    Statement take(db_, "SELECT CASE WHEN pg_try_advisory_lock(" + lockKeys() + ") THEN 1 ELSE 0 END");
    if (take.step() != Statement::Step::Row)
        return Take::Failed;
    held_ = take.integer(0) == 1;
    if (held_)
        session_ = currentSession(db_);
    return held_ ? Take::Taken : Take::HeldByOther;
}

std::string ImportLock::holder() const
{
    Statement who(db_, std::string("SELECT a.usename FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                                   "WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 2 AND "
                                   "(l.classid, l.objid) = (") +
                           lockKeys() +
                           ") AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                           "AND l.pid <> pg_backend_pid() LIMIT 1");
    return who.step() == Statement::Step::Row ? who.text(0) : std::string();
}

bool ImportLock::stillHeld()
{
    if (!held_)
        return false;
    return !onServer(db_) || currentSession(db_) == session_;
}

void ImportLock::release()
{
    if (!held_)
        return;
    held_ = false;
    if (!onServer(db_))
        return;
    // A session that ended took its lock with it; an unlock that finds none is no fault.
    Statement unlock(db_, "SELECT CASE WHEN pg_advisory_unlock(" + lockKeys() + ") THEN 1 ELSE 0 END");
    unlock.step();
}

} // namespace kelvane
