// Rows for one table, added in order and written together. On the file each row is one run of a prepared
// INSERT; on a server the rows travel in one COPY into a temporary table of the session and are added by
// one INSERT ... SELECT, so the server runs one statement (and its triggers once) for all of them instead
// of a round trip per row. Either way the rows get their ids in the order they were added.
#pragma once

#include "store/backend/SqlValue.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kelvane {

class CustomerDatabase;

class BatchInsert {
public:
    // `columns` as in an INSERT's column list ("dm, ddh, ..."); every row gives one value for each.
    BatchInsert(CustomerDatabase &db, std::string table, std::string columns, int columnCount);
    ~BatchInsert();
    BatchInsert(const BatchInsert &) = delete;
    BatchInsert &operator=(const BatchInsert &) = delete;

    void add(SqlParams row);
    std::size_t size() const { return rows_.size(); }
    // Forgets the rows added since the last write.
    void clear() { rows_.clear(); }

    // Writes the rows added since the last write, in their order, and forgets them. False when the
    // database refused them: on the file the rows before the refused one stay written, on a server none
    // is; the connection's fault() and failedOnValues() say why.
    bool write();

private:
    CustomerDatabase &db_;
    std::string table_;
    std::string columns_;
    int columnCount_;
    std::vector<SqlParams> rows_;
};

} // namespace kelvane
