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

inline constexpr int kCustomerListColumnCount = 13;
// The columns of the customer's own fields (id to 备注); the customer's totals follow them.
inline constexpr int kCustomerFieldColumnCount = 10;
inline constexpr int kOrdersColumn = 10;
inline constexpr int kSpendColumn = 11;
inline constexpr int kLastTradeColumn = 12;

// Column titles without sort arrows, and designed widths; column 0 holds the hidden id.
inline constexpr std::array<const char *, kCustomerListColumnCount> kCustomerListTitles = {
    "id",   "编号",   "QQ号", "淘宝账号", "支付宝",   "手机",    "姓名",
    "微信", "黑名单", "备注", "订单数",   "消费总额", "最近下单"};
inline constexpr std::array<int, kCustomerListColumnCount> kCustomerListWidths = {0,   70, 85,  150, 150, 95, 60,
                                                                                  100, 75, 185, 55,  80,  135};

// The customer's totals that `list --with-totals` prints after the list's columns, in this order.
inline constexpr std::array<const char *, 4> kTotalsTitles = {"订单数", "消费总额", "首次下单", "最近下单"};

struct CustomerRow {
    std::int64_t id = 0;
    std::string qq, ww, zfb, tel, xm, wx, yn, bs;
    std::string jsyx{}; // "拒收营销": "true" when the buyer wants no marketing
    // The totals of the orders of the customer's account (see CustomerTotals): none for a customer without.
    std::int64_t orders = 0;
    double spend = 0;
    std::string firstTrade{}, lastTrade{};

    bool blacklisted() const { return yn == "true"; }
    bool refusesMarketing() const { return jsyx == "true"; }
    // The text of a list cell; `rowIndex` is the 0-based position in the list (column 1 shows it plus 1).
    std::string cell(int column, std::size_t rowIndex) const;
    // The texts of kTotalsTitles: "3", "129.5", "2024-01-02 10:20:30", "2025-06-01 08:00:00".
    std::array<std::string, 4> totalsCells() const;
};

// Fills the row in place from the current row of a query over kCustomerRowColumns: a list of many customers
// is read without moving each one again.
void readCustomerRow(const Statement &query, CustomerRow &row);

// The customer's own columns, as readCustomerRow reads them first; the totals of its account follow them.
inline constexpr const char *kCustomerRowColumns = "id, qq, ww, zfb, tel, xm, wx, yn, bs, jsyx";
inline constexpr const char *kTotalsRowColumns = "orders, spend, first_trade, last_trade";
// How many columns readCustomerRow reads: the columns a query selects after them follow from here.
inline constexpr int kCustomerRowColumnCount = [] {
    int count = 2;
    for (const char *columns : {kCustomerRowColumns, kTotalsRowColumns}) {
        for (const char *c = columns; *c; ++c)
            count += *c == ',' ? 1 : 0;
    }
    return count;
}();

// The columns readCustomerRow reads, of the customers' table named `customer` and of the totals named `totals`
// (see totalsOfCustomer); an empty `totals` gives none in their place, for a statement with no use for them.
std::string customerRowColumnsOf(std::string_view customer, std::string_view totals);

// The totals of the customer named `customer`, named `totals`, to follow the customers' table in a FROM.
std::string totalsOfCustomer(std::string_view customer, std::string_view totals);

// Reads the customers with these ids, in the order of the ids, into `rows` (replacing what it held), with
// one statement: the rows of one page of a list, whose fill gave the ids. A customer deleted since is left
// out. False when the database could not be read.
bool readCustomersById(CustomerDatabase &db, std::span<const std::int64_t> ids, std::vector<CustomerRow> &rows);

} // namespace kelvane
