/*
 * Passes each request about undo records to the open backend's record, with fallback answers when
 * no database is open. Reading and preparing need only the database's lock, while reverting wraps
 * its work in a transaction of its own and so must not be called inside another.
 */
#include "store/UndoLog.h"

#include "store/CustomerDatabase.h"
#include "store/disk/FileIo.h"

namespace kelvane {

std::filesystem::path undoLogFile(const CustomerDatabase &db)
{
    auto hold = db.lock();
    DatabaseBackend *backend = db.backend();
    return backend ? backend->undo().file() : std::filesystem::path();
}

UndoRecordStatus openUndoLog(CustomerDatabase &db)
{
    auto hold = db.lock();
    DatabaseBackend *backend = db.backend();
    if (backend)
        return backend->undo().open();
    UndoRecordStatus closed;
    closed.fault = DatabaseFault::Other;
    return closed;
}

std::string setAsideRecordText(const std::filesystem::path &setAside)
{
    return "旧版本的撤销记录文件 undo.vorn 已损坏，无法读取，已改名为「" + FileIo::pathToUtf8(setAside.filename()) +
           "」留在原处。之前的操作不能再撤销，之后的操作照常记录。";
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
    // True without a database, so a missing connection is not reported as records lacking an
    // owner.
    return !backend || backend->undo().knowsWhoseChanges();
}

bool undoIsPerLogin(CustomerDatabase &db)
{
    return db.has(Capability::UndoPerLogin);
}

std::optional<std::int64_t> eraseBuyerFromUndoRecords(CustomerDatabase &db, BuyerRows &buyer)
{
    auto hold = db.lock();
    DatabaseBackend *backend = db.backend();
    // Nothing here means failure, which differs from a count of 0, where no record held the buyer.
    return backend ? backend->undo().eraseBuyer(buyer) : std::nullopt;
}

UndoResult revertUndoPoint(CustomerDatabase &db, std::int64_t pointId, UndoStep step, const std::string &time)
{
    // Takes the write lock before the point is examined, so no other writer can change the rows
    // between that check and the revert.
    Transaction transaction(db, nullptr, Transaction::Start::Immediate);
    if (!transaction.active())
        return UndoResult::of(UndoResult::Outcome::Failed, transaction.fault());
    const UndoResult reverted = db.backend()->undo().revert(pointId, step, time);
    // Leaves without committing, and the caller learns the backend's own reason.
    if (reverted.outcome != UndoResult::Outcome::Done)
        return reverted;
    if (!transaction.commit())
        return UndoResult::of(UndoResult::Outcome::Failed, transaction.fault());
    return reverted;
}

} // namespace kelvane
