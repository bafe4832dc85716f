/*
 * Runs one prepared statement on whichever database is open by passing each call to the backend's
 * own statement object. The constructor prepares it, and binding, stepping, resetting and running
 * take the database's lock for the length of that one call. A loop binds, steps and reads the
 * columns of the current row before it steps again.
 */
#include "store/Statement.h"

#include "store/CustomerDatabase.h"

namespace kelvane {

Statement::Statement(CustomerDatabase &db, std::string_view sql) : db_(db)
{
    auto guard = db_.lock();
    // Without an open database the pointer stays null, and each later call answers with its
    // failure or empty value.
    if (DatabaseBackend *backend = db_.backend())
        statement_ = backend->prepare(sql);
}

Statement::~Statement()
{
    auto guard = db_.lock();
    // Released here by hand, because the member's own destruction would come after the guard has
    // let go of the lock.
    statement_.reset();
}

bool Statement::ok() const
{
    return statement_ && statement_->ok();
}

bool Statement::bind(const SqlParams &params)
{
    auto guard = db_.lock();
    return statement_ && statement_->bindValues(params, true);
}

bool Statement::bindRefs(std::span<const SqlRef> values)
{
    auto guard = db_.lock();
    return statement_ && statement_->bindRefs(values);
}

bool Statement::runRefs(std::span<const SqlRef> values)
{
    auto guard = db_.lock();
    return statement_ && statement_->runRefs(values);
}

Statement::Step Statement::step()
{
    auto guard = db_.lock();
    return statement_ ? statement_->step() : Step::Error;
}

void Statement::reset()
{
    auto guard = db_.lock();
    if (statement_)
        statement_->reset();
}

bool Statement::run(const SqlParams &params)
{
    auto guard = db_.lock();
    // The values live until the statement has run: the database reads them where they are.
    return statement_ && statement_->run(params);
}

bool Statement::hasRow(const SqlParams &params)
{
    auto guard = db_.lock();
    return statement_ && statement_->hasRow(params);
}

int Statement::columnCount() const
{
    return statement_ ? statement_->columnCount() : 0;
}

std::string Statement::columnName(int index) const
{
    return statement_ ? statement_->columnName(index) : std::string();
}

bool Statement::isNull(int index) const
{
    // With no statement a column counts as null, matching the empty text and zero of the other
    // readers.
    return !statement_ || statement_->isNull(index);
}

std::string Statement::text(int index) const
{
    // Copies the view, so the result outlives the next step or reset.
    return std::string(textView(index));
}

std::string_view Statement::textView(int index) const
{
    return statement_ ? statement_->textView(index) : std::string_view();
}

Statement::Step Statement::readIntegers(int column, std::vector<std::int64_t> &out, std::size_t upTo)
{
    auto guard = db_.lock();
    return statement_ ? statement_->readIntegers(column, out, upTo) : Step::Error;
}

std::int64_t Statement::integer(int index) const
{
    return statement_ ? statement_->integer(index) : 0;
}

double Statement::real(int index) const
{
    return statement_ ? statement_->real(index) : 0.0;
}

} // namespace kelvane
