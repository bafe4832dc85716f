// One row of the customer list: a customer as the list shows it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

class CustomerDatabase;
class Statement;

inline constexpr int kCustomerListColumnCount = 10;

// Column titles without sort arrows, and designed widths; column 0 holds the hidden id.
inline constexpr std::array<const char *, kCustomerListColumnCount> kCustomerListTitles = {
    "id", "编号", "QQ号", "淘宝账号", "支付宝", "手机", "姓名", "微信", "黑名单", "备注"};
inline constexpr std::array<int, kCustomerListColumnCount> kCustomerListWidths = {0,  70, 85,  150, 150,
                                                                                  95, 60, 100, 75,  185};

struct CustomerRow {
    std::int64_t id = 0;
    std::string qq, ww, zfb, tel, xm, wx, yn, bs;

    bool blacklisted() const { return yn == "true"; }
    // The text of a list cell; `rowIndex` is the 0-based position in the list (column 1 shows it plus 1).
    std::string cell(int column, std::size_t rowIndex) const;
};

// Fills the row in place from the current row of a query over "id, qq, ww, zfb, tel, xm, wx, yn, bs":
// a list of many customers is read without moving each one again.
void readCustomerRow(const Statement &query, CustomerRow &row);

// The list's columns of a customer, as readCustomerRow reads them.
inline constexpr const char *kCustomerRowColumns = "id, qq, ww, zfb, tel, xm, wx, yn, bs";
// How many columns that is: the columns a query selects after them follow from here.
inline constexpr int kCustomerRowColumnCount = [] {
    int count = 1;
    for (const char *c = kCustomerRowColumns; *c; ++c)
        count += *c == ',' ? 1 : 0;
    return count;
}();

// The same columns of the customers' table named `alias` in a statement that reads other tables beside it.
std::string customerRowColumnsOf(std::string_view alias);

// Reads the customers with these ids, in the order of the ids, into `rows` (replacing what it held), with
// one statement: the rows of one page of a list, whose fill gave the ids. A customer deleted since is left
// out. False when the database could not be read.
bool readCustomersById(CustomerDatabase &db, std::span<const std::int64_t> ids, std::vector<CustomerRow> &rows);

} // namespace kelvane
