// Helpers of the import tests: fixture files, GBK files written on the fly, stored rows as text.
#pragma once

#include "store/CustomerDatabase.h"
#include "store/Statement.h"
#include "store/disk/FileIo.h"
#include "support/DatabaseFaults.h"
#include "support/ScriptedHost.h"
#include "text/GbkCodec.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kelvane::test {

inline std::filesystem::path importFixture(const std::string &name)
{
    return std::filesystem::path(KELVANE_TEST_DATA) / "import" / name;
}

inline std::filesystem::path writeGbkFile(const std::filesystem::path &folder, const std::string &name,
                                          const std::string &utf8)
{
    const auto file = folder / FileIo::pathFromUtf8(name);
    FileIo::writeAll(file, utf8ToGbk(utf8));
    return file;
}

// Every row of the query, its columns joined by "|" (NULL reads as "").
inline std::vector<std::string> storedRows(CustomerDatabase &db, const std::string &sql)
{
    std::vector<std::string> rows;
    Statement query(db, sql);
    while (query.step() == Statement::Step::Row) {
        std::string row;
        for (int i = 0; i < query.columnCount(); ++i)
            row += (i ? "|" : "") + query.text(i);
        rows.push_back(row);
    }
    return rows;
}

// Turns the connection read-only once the import has reported `rows` rows: every write after that fails
// as on a database another program made read-only.
class ReadOnlyAfterHost : public ScriptedHost {
public:
    ReadOnlyAfterHost(CustomerDatabase &db, std::int64_t rows) : db_(db), rows_(rows) { readyToRefuseWrites(db_); }

    void setProgress(std::int64_t done, std::int64_t total) override
    {
        ScriptedHost::setProgress(done, total);
        if (done == rows_)
            refuseWrites(db_, true);
    }

private:
    CustomerDatabase &db_;
    std::int64_t rows_;
};

} // namespace kelvane::test
