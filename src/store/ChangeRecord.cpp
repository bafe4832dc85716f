/*
 * Passes a transaction's begin, save and end on to a recorder that the database's backend
 * supplies, made only when the first transaction begins.
 */
#include "store/ChangeRecord.h"

#include "store/CustomerDatabase.h"

namespace kelvane {

ChangeRecord::ChangeRecord(std::string label, std::string time, Change change)
    : active_(true), change_(change), label_(std::move(label)), time_(std::move(time))
{
}

ChangeRecord::~ChangeRecord() = default;
ChangeRecord::ChangeRecord(ChangeRecord &&) noexcept = default;
ChangeRecord &ChangeRecord::operator=(ChangeRecord &&) noexcept = default;

bool ChangeRecord::begin(CustomerDatabase &db)
{
    DatabaseBackend *backend = db.backend();
    if (!backend)
        return false;
    // A recorder belongs to the connection it was made on; after a reopen the number differs and a
    // new one is made. Otherwise the same recorder serves the command's later transactions.
    if (!recorder_ || connection_ != db.connectionNumber()) {
        recorder_ = backend->undo().recorder(label_, time_, change_);
        connection_ = db.connectionNumber();
    }
    return recorder_->begin();
}

bool ChangeRecord::save(CustomerDatabase &)
{
    return recorder_ && recorder_->save();
}

bool ChangeRecord::saveSoFar()
{
    return recorder_ && recorder_->saveSoFar();
}

void ChangeRecord::end(bool committed)
{
    if (recorder_)
        recorder_->end(committed);
}

} // namespace kelvane
