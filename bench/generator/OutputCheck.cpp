/*
 * Reads generated files back and collects a text for each difference from what the caller expects.
 * Reports and phone lists are loaded whole, tested as GBK and decoded; both kinds of report then
 * go through one shared check of header, line ends and row counts, while databases are checked
 * with counting queries. The problems list is passed from step to step, so one run can report
 * several faults. A text file that cannot be read, or a database that checkDatabase cannot open,
 * ends its check early.
 */
#include "OutputCheck.h"

#include "ReportFiles.h"
#include "ReportReader.h"

#include "store/CustomerDatabase.h"
#include "store/Statement.h"
#include "store/disk/FileIo.h"
#include "text/GbkCodec.h"

#include <iterator>
#include <optional>
#include <unordered_set>

namespace kelvane::gen {

namespace {

// Gives nothing only when the file cannot be read. Invalid GBK is noted but still decoded, so the
// later checks can add their findings.
std::optional<std::string> readGbkText(const std::filesystem::path &file, std::vector<std::string> &problems)
{
    const auto bytes = FileIo::readAll(file);
    if (!bytes) {
        problems.push_back("cannot read " + FileIo::pathToUtf8(file));
        return std::nullopt;
    }
    if (!isValidGbk(*bytes))
        problems.push_back("not valid GBK: " + FileIo::pathToUtf8(file));
    return gbkToUtf8(*bytes);
}

struct ReportContents {
    ReportShape shape;
    std::vector<std::string> header;
    std::unordered_set<std::string> orderNumbers;
    std::size_t badRows = 0;
};

// Relies on the header being visited first, since its width is the measure for every later row.
// Cell 0 is taken as the order number, and the set keeps a number once however many rows carry it.
ReportContents readContents(const std::string &text)
{
    ReportContents contents;
    contents.shape = readReport(text, [&](std::size_t row, const std::vector<std::string> &cells) {
        if (row == 0) {
            contents.header = cells;
            return;
        }
        if (cells.size() != contents.header.size())
            ++contents.badRows;
        if (!cells.empty())
            contents.orderNumbers.insert(cells[0]);
    });
    return contents;
}

template <typename Names>
void checkReport(const std::string &text, const Names &names, std::string_view marker, std::uint64_t rows,
                 ReportContents &contents, std::vector<std::string> &problems)
{
    // The marker is searched for in the raw text with its quotes, because the parsed cells no
    // longer show how they were written.
    if (text.find(marker) == std::string::npos)
        problems.push_back("marker missing: " + std::string(marker));
    contents = readContents(text);
    if (!contents.shape.wellFormed)
        problems.push_back("cells are not all quoted and comma-separated");
    if (!contents.shape.onlyCrLf)
        problems.push_back("a line ends without CR LF");
    // With both ends given, the lengths are compared too, so a missing or an extra column fails as
    // well as a wrong name.
    if (!std::equal(std::begin(names), std::end(names), contents.header.begin(), contents.header.end()))
        problems.push_back("unexpected header");
    if (contents.shape.rows != rows)
        problems.push_back("rows: " + std::to_string(contents.shape.rows) + ", expected " + std::to_string(rows));
    if (contents.badRows != 0)
        problems.push_back(std::to_string(contents.badRows) + " rows with a wrong number of cells");
}

// A failed query gives -1, which no COUNT can return, so it shows up as a mismatch instead of
// passing for an empty table.
std::int64_t countOf(CustomerDatabase &db, const char *sql)
{
    Statement query(db, sql);
    return query.ok() && query.step() == Statement::Step::Row ? query.integer(0) : -1;
}

void expectCount(CustomerDatabase &db, const char *sql, std::int64_t expected, std::vector<std::string> &problems)
{
    const std::int64_t found = countOf(db, sql);
    if (found != expected)
        problems.push_back(std::string(sql) + ": " + std::to_string(found) + ", expected " + std::to_string(expected));
}

} // namespace

std::vector<std::string> checkOrderReport(const std::filesystem::path &file, std::uint64_t rows)
{
    std::vector<std::string> problems;
    const auto text = readGbkText(file, problems);
    if (!text)
        return problems;
    ReportContents contents;
    checkReport(*text, kOrderReportHeader, "\"买家支付宝账号\"", rows, contents, problems);
    for (std::string_view prefixed : {"=\"\"", ",=\"1"}) {
        // A short report may lack such a cell by chance, so its absence counts only from 50 rows
        // on.
        if (text->find(prefixed) == std::string::npos && rows >= 50)
            problems.push_back("no prefixed cell like " + std::string(prefixed));
    }
    return problems;
}

std::vector<std::string> checkItemReport(const std::filesystem::path &file, std::uint64_t rows,
                                         const std::filesystem::path &orders)
{
    std::vector<std::string> problems;
    const auto text = readGbkText(file, problems);
    if (!text)
        return problems;
    ReportContents items;
    checkReport(*text, kItemReportHeader, "\"商品属性\"", rows, items, problems);
    if (orders.empty())
        return problems;
    const auto orderText = readGbkText(orders, problems);
    if (!orderText)
        return problems;
    const ReportContents known = readContents(*orderText);
    for (const std::string &number : items.orderNumbers) {
        if (!known.orderNumbers.contains(number)) {
            problems.push_back("order number not in the order report: " + number);
            // One unknown number is enough; reports made from different seeds could otherwise add
            // a problem for nearly every order.
            break;
        }
    }
    return problems;
}

std::vector<std::string> checkQqList(const std::filesystem::path &file, std::uint64_t lines,
                                     const std::filesystem::path &database)
{
    std::vector<std::string> problems;
    const auto text = readGbkText(file, problems);
    if (!text)
        return problems;
    if (!text->starts_with("手机号----QQ号\r\n"))
        problems.push_back("missing header line");
    std::uint64_t pairs = 0;
    std::uint64_t matched = 0;
    std::unordered_set<std::string> phones;
    if (!database.empty()) {
        CustomerDatabase db;
        // If the database cannot be opened, phones stays empty, and from 20 lines on the last
        // check reports that nothing matched.
        if (db.open(database)) {
            Statement all(db, "SELECT tel FROM main_vexa");
            while (all.step() == Statement::Step::Row)
                phones.insert(all.text(0));
        }
    }
    // Here start stands on a line end, so the search begins after the header and stops at the
    // final CR LF. In "H\r\nA\r\nB\r\n" it takes the values 1, 4 and 7, reading A and B; at 7
    // nothing follows and the loop ends.
    for (std::size_t start = text->find("\r\n"); start != std::string::npos && start + 2 < text->size();) {
        start += 2;
        const std::size_t end = text->find("\r\n", start);
        const std::string line = text->substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos)
            problems.push_back("a line ends without CR LF");
        if (const auto split = line.find("----"); split != std::string::npos) {
            ++pairs;
            std::string phone = line.substr(0, split);
            std::erase(phone, ' ');
            matched += phones.contains(phone) ? 1 : 0;
        }
        start = end;
    }
    if (pairs != lines)
        problems.push_back("pairs: " + std::to_string(pairs) + ", expected " + std::to_string(lines));
    // Any number from 1 to pairs - 1 passes. Shorter lists are left out, as they can match fully
    // or not at all by chance.
    if (!database.empty() && lines >= 20 && (matched == 0 || matched == pairs))
        problems.push_back("expected most but not all phones to match the database, matched " +
                           std::to_string(matched));
    return problems;
}

std::vector<std::string> checkDatabase(const std::filesystem::path &file, std::uint64_t customers, std::uint64_t orders)
{
    std::vector<std::string> problems;
    CustomerDatabase db;
    if (!db.open(file))
        return {"cannot open " + FileIo::pathToUtf8(file)};
    const auto c = static_cast<std::int64_t>(customers);
    const auto o = static_cast<std::int64_t>(orders);
    expectCount(db, "SELECT COUNT(*) FROM main_vexa", c, problems);
    // COUNT(DISTINCT) ignores NULL, so together with the row count above this proves every ww is
    // present and unique.
    expectCount(db, "SELECT COUNT(DISTINCT ww) FROM main_vexa", c, problems);
    expectCount(db, "SELECT COUNT(*) FROM vexa_com", o, problems);
    expectCount(db, "SELECT COUNT(DISTINCT ddh) FROM vexa_com", o, problems);
    // Without customers the subquery is empty and NOT IN would count every order.
    if (customers > 0)
        expectCount(db, "SELECT COUNT(*) FROM vexa_com WHERE ww NOT IN (SELECT ww FROM main_vexa)", 0, problems);
    // This tests the shape, not the calendar: month 19 passes, a missing leading zero does not.
    // Empty and NULL times are not counted.
    expectCount(db,
                "SELECT COUNT(*) FROM vexa_com WHERE addtime<>'' AND addtime NOT GLOB "
                "'20[0-9][0-9]-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]'",
                0, problems);
    expectCount(db, "SELECT COUNT(*) FROM main_vexa WHERE yn IS NOT NULL AND yn NOT IN ('true','false')", 0, problems);
    if (countOf(db, "PRAGMA page_size") != 1024)
        problems.push_back("page size is not 1024");
    return problems;
}

} // namespace kelvane::gen
