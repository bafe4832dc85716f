#include "store/BatchInsert.h"

#include "store/CustomerDatabase.h"
#include "store/Statement.h"
#include "store/server/ServerConnection.h"
#include "store/server/ServerCopy.h"

#include <utility>

namespace kelvane {

namespace {

std::string placeholders(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += i > 0 ? ", ?" : "?";
    return text;
}

} // namespace

BatchInsert::BatchInsert(CustomerDatabase &db, std::string table, std::string columns, int columnCount)
    : db_(db), table_(std::move(table)), columns_(std::move(columns)), columnCount_(columnCount)
{
}

BatchInsert::~BatchInsert() = default;

void BatchInsert::add(SqlParams row)
{
    rows_.push_back(std::move(row));
}

bool BatchInsert::write()
{
    if (rows_.empty())
        return true;
    auto guard = db_.lock();
    const bool written = db_.handle() ? writeToFile() : writeToServer();
    rows_.clear();
    return written;
}

bool BatchInsert::writeToFile()
{
    Statement insert(db_, "INSERT INTO " + table_ + " (" + columns_ + ") VALUES (" + placeholders(columnCount_) + ")");
    for (const SqlParams &row : rows_) {
        if (!insert.run(row))
            return false;
    }
    return true;
}

bool BatchInsert::writeToServer()
{
    ServerConnection *server = db_.server();
    if (!server)
        return false;
    // The session's own table for the rows, with the register's columns (the id, given by the INSERT, may
    // stay empty) and the order they came in; the server drops it when the session ends.
    const std::string staged = "kelvane_staged_" + table_;
    if (!server->run("CREATE TEMPORARY TABLE IF NOT EXISTS " + staged + " (LIKE " + table_ +
                     ", kelvane_order bigint GENERATED ALWAYS AS IDENTITY); ALTER TABLE " + staged +
                     " ALTER COLUMN id DROP NOT NULL; TRUNCATE " + staged))
        return false;
    std::size_t next = 0;
    const bool copied =
        server->copyIn("COPY " + staged + " (" + columns_ + ") FROM STDIN", [&](std::string &chunk, bool &failed) {
            constexpr std::size_t kChunkBytes = 1u << 20;
            for (; next < rows_.size() && chunk.size() < kChunkBytes; ++next) {
                const SqlParams &row = rows_[next];
                for (std::size_t column = 0; column < row.size(); ++column) {
                    if (!appendCopyValue(chunk, refOf(row[column]), column == 0)) {
                        failed = true;
                        return false;
                    }
                }
                endCopyRow(chunk);
            }
            return next < rows_.size();
        });
    return copied && server->run("INSERT INTO " + table_ + " (" + columns_ + ") SELECT " + columns_ + " FROM " +
                                 staged + " ORDER BY kelvane_order");
}

} // namespace kelvane
