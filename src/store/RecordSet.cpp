/*
 * Wraps a prepared statement as a forward cursor whose fields are read by name or number. The
 * column names are taken once at construction, and named reads turn into numbered ones through
 * them. The numbered reads share one guard: without a current row or a matching column they give
 * an empty value instead of asking the statement. requery() leaves the cursor before the first
 * row, so next() has to run before fields are read.
 */
#include "store/RecordSet.h"

#include "store/CustomerDatabase.h"
#include "store/Statement.h"

namespace kelvane {

namespace {

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

RecordSet::RecordSet(CustomerDatabase &, std::unique_ptr<Statement> statement) : statement_(std::move(statement))
{
    for (int i = 0; i < statement_->columnCount(); ++i)
        columnNames_.push_back(statement_->columnName(i));
}

RecordSet::~RecordSet() = default;

bool RecordSet::requery()
{
    if (!statement_)
        return false;
    statement_->reset();
    std::int64_t count = 0;
    Statement::Step result = statement_->step();
    while (result == Statement::Step::Row) {
        ++count;
        result = statement_->step();
    }
    // Counting has used up the rows; this second rewind lets next() start again at the first one.
    statement_->reset();
    rowCount_ = count;
    endOfData_ = count == 0;
    // Stepping also stops on an error, so only Done shows that the count covers the whole result.
    return result == Statement::Step::Done;
}

bool RecordSet::next()
{
    if (!statement_) {
        endOfData_ = true;
        return false;
    }
    if (statement_->step() == Statement::Step::Row) {
        endOfData_ = false;
        return true;
    }
    endOfData_ = true;
    return false;
}

int RecordSet::indexOf(std::string_view column) const
{
    for (std::size_t i = 0; i < columnNames_.size(); ++i) {
        if (equalsIgnoringAsciiCase(columnNames_[i], column))
            return static_cast<int>(i);
    }
    return -1;
}

std::string RecordSet::text(std::string_view column) const
{
    // An unknown name gives -1, which becomes column 0 here and fails the range check of the
    // numbered read, so the result is empty.
    return text(indexOf(column) + 1);
}

std::string RecordSet::text(int column) const
{
    if (!onRow() || column < 1 || column > static_cast<int>(columnNames_.size()))
        return {};
    return statement_->text(column - 1);
}

std::int64_t RecordSet::integer(std::string_view column) const
{
    return integer(indexOf(column) + 1);
}

std::int64_t RecordSet::integer(int column) const
{
    if (!onRow() || column < 1 || column > static_cast<int>(columnNames_.size()))
        return 0;
    return statement_->integer(column - 1);
}

double RecordSet::real(std::string_view column) const
{
    return real(indexOf(column) + 1);
}

double RecordSet::real(int column) const
{
    if (!onRow() || column < 1 || column > static_cast<int>(columnNames_.size()))
        return 0.0;
    return statement_->real(column - 1);
}

void RecordSet::close()
{
    // With the statement gone, requery() and next() return false and the field reads give their
    // empty values.
    statement_.reset();
    columnNames_.clear();
    rowCount_ = 0;
    endOfData_ = true;
}

} // namespace kelvane
