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
#include <string_view>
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

// The UTF-8 text (characters of the basic plane) in UTF-16, as Notepad's "Unicode" writes it with its mark.
inline std::string utf16Of(std::string_view utf8, bool bigEndian = false, bool withMark = true)
{
    std::string bytes = withMark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
        unsigned unit = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
        for (std::size_t k = 1; k < length; ++k)
            unit = unit << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
        i += length;
    }
    return bytes;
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
