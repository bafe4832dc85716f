/*
 * Reads customers together with their totals and gives their values as cell texts.
 * customerRowColumnsOf and totalsOfCustomer build the column list and the join of a query,
 * readCustomerRow takes the values out by position, and readCustomersById joins these steps for a
 * page of ids. The positions in readCustomerRow follow the order of kCustomerRowColumns and
 * kTotalsRowColumns, so they must change together.
 */
#include "list/CustomerRow.h"

#include "store/CustomerDatabase.h"
#include "store/Statement.h"
#include "text/AmountText.h"

#include <algorithm>

namespace kelvane {

std::string CustomerRow::cell(int column, std::size_t rowIndex) const
{
    switch (column) {
    case 0:
        return std::to_string(id);
    case 1:
        // The position in the list, not the stored id, which is column 0: the first row shows 1.
        return std::to_string(rowIndex + 1);
    case 2:
        return qq;
    case 3:
        return ww;
    case 4:
        return zfb;
    case 5:
        return tel;
    case 6:
        return xm;
    case 7:
        return wx;
    case 8:
        return blacklisted() ? "是" : "-";
    case 9:
        return bs;
    case kOrdersColumn:
        return std::to_string(orders);
    case kSpendColumn:
        return formatAmount(spend);
    case kLastTradeColumn:
        return lastTrade;
    default:
        return {};
    }
}

std::array<std::string, 4> CustomerRow::totalsCells() const
{
    return {std::to_string(orders), formatAmount(spend), firstTrade, lastTrade};
}

void readCustomerRow(const Statement &query, CustomerRow &row)
{
    row.id = query.integer(0);
    row.qq = query.text(1);
    row.ww = query.text(2);
    row.zfb = query.text(3);
    row.tel = query.text(4);
    row.xm = query.text(5);
    row.wx = query.text(6);
    row.yn = query.text(7);
    row.bs = query.text(8);
    row.jsyx = query.text(9);
    row.orders = query.integer(10);
    row.spend = query.real(11);
    row.firstTrade = query.text(12);
    row.lastTrade = query.text(13);
}

namespace {

// Each column of the list, qualified by `alias`, or NULL in its place without one.
std::string qualified(std::string_view columns, std::string_view alias)
{
    std::string list;
    std::size_t start = 0;
    while (start < columns.size()) {
        // After the last name find gives npos, which min cuts to the length. "id, qq" with alias
        // "c" is cut at 2, goes on from 4, is cut at 6 and ends with start at 8: "c.id, c.qq".
        const std::size_t comma = std::min(columns.find(", ", start), columns.size());
        // One NULL for each column keeps the number of columns, so that those a query selects
        // after them stay at kCustomerRowColumnCount.
        list += (list.empty() ? "" : ", ") +
                (alias.empty() ? std::string("NULL")
                               : std::string(alias) + "." + std::string(columns.substr(start, comma - start)));
        start = comma + 2;
    }
    return list;
}

} // namespace

std::string customerRowColumnsOf(std::string_view customer, std::string_view totals)
{
    return qualified(kCustomerRowColumns, customer) + ", " + qualified(kTotalsRowColumns, totals);
}

std::string totalsOfCustomer(std::string_view customer, std::string_view totals)
{
    const std::string t(totals), c(customer);
    // A LEFT JOIN keeps a customer who has no totals row; an inner join would drop that customer
    // from the list.
    return "LEFT JOIN kelvane_totals " + t + " ON " + t + ".ww = " + c + ".ww";
}

bool readCustomersById(CustomerDatabase &db, std::span<const std::int64_t> ids, std::vector<CustomerRow> &rows)
{
    rows.clear();
    if (ids.empty())
        return true;
    // One statement for the whole page, in the order of the ids: on a server each statement is a trip there
    // and back, which a page of a thousand customers makes once instead of a thousand times.
    Statement page(db, "SELECT " + customerRowColumnsOf("c", "t") + " FROM " + db.idListTable("page") +
                           " JOIN main_vexa c ON c.id = page.listed_id " + totalsOfCustomer("c", "t") +
                           " ORDER BY page.listed_position");
    if (!page.ok() || !page.bind({db.idListValue(ids)}))
        return false;
    // An upper bound: the join leaves out ids that are no longer stored, so fewer rows may come.
    rows.reserve(ids.size());
    Statement::Step step = page.step();
    for (; step == Statement::Step::Row; step = page.step())
        readCustomerRow(page, rows.emplace_back());
    // After a failure `rows` may hold the first part of the page.
    return step == Statement::Step::Done;
}

} // namespace kelvane
