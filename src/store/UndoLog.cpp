#include "store/UndoLog.h"

#include "store/CustomerDatabase.h"

namespace kelvane {

std::filesystem::path undoLogFile(const CustomerDatabase &db)
{
    auto hold = db.lock();
    DatabaseBackend *backend = db.backend();
    return backend ? backend->undo().file() : std::filesystem::path();
}

DatabaseFault openUndoLog(CustomerDatabase &db)
{
    auto hold = db.lock();
    DatabaseBackend *backend = db.backend();
    return backend ? backend->undo().open() : DatabaseFault::Other;
}

std::vector<UndoPoint> listUndoPoints(CustomerDatabase &db)
{
    auto hold = db.lock();
    DatabaseBackend *backend = db.backend();
    return backend ? backend->undo().points() : std::vector<UndoPoint>();
}

bool undoKnowsWhoseChanges(CustomerDatabase &db)
{
    auto hold = db.lock();
    DatabaseBackend *backend = db.backend();
    return !backend || backend->undo().knowsWhoseChanges();
}

bool undoIsPerLogin(CustomerDatabase &db)
{
    return db.has(Capability::UndoPerLogin);
}

UndoResult revertNewestUndoPoint(CustomerDatabase &db, std::int64_t pointId, const std::string &time)
{
    Transaction transaction(db, nullptr, Transaction::Start::Immediate);
    if (!transaction.active())
        return {UndoResult::Outcome::Failed, transaction.fault(), 0};
    const UndoResult reverted = db.backend()->undo().revertNewest(pointId, time);
    if (reverted.outcome != UndoResult::Outcome::Done)
        return reverted;
    if (!transaction.commit())
        return {UndoResult::Outcome::Failed, transaction.fault(), 0};
    return reverted;
}

} // namespace kelvane
