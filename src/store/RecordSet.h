// A query with a row cursor: requery counts and rewinds, next steps, reads by name or number.
#pragma once

#include "store/backend/SqlValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

class CustomerDatabase;
class Statement;

class RecordSet {
public:
    RecordSet(CustomerDatabase &db, std::unique_ptr<Statement> statement);
    ~RecordSet();
    RecordSet(const RecordSet &) = delete;
    RecordSet &operator=(const RecordSet &) = delete;

    // Rewinds, counts every row, rewinds again; true when stepping ended normally.
    bool requery();
    std::int64_t rowCount() const { return rowCount_; }
    // Steps to the next row; false (and end of data) when there is none or stepping fails.
    bool next();
    bool endOfData() const { return endOfData_; }

    // Fields by column name (ASCII case ignored) or by 1-based number; NULL reads as "" or 0.
    std::string text(std::string_view column) const;
    std::string text(int column) const;
    std::int64_t integer(std::string_view column) const;
    std::int64_t integer(int column) const;
    double real(std::string_view column) const;
    double real(int column) const;

    void close();

private:
    int indexOf(std::string_view column) const;
    bool onRow() const { return statement_ && !endOfData_; }

    std::unique_ptr<Statement> statement_;
    std::vector<std::string> columnNames_;
    std::int64_t rowCount_ = 0;
    bool endOfData_ = true;
};

} // namespace kelvane
