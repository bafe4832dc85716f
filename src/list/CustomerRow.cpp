/*
 * Reads customers from the database into rows and turns their fields into cell texts.
 * readCustomersById runs one prepared statement per id, and readCustomerRow fills each new element
 * by column position, so kCustomerRowColumns and those positions must change together.
 */
#include "list/CustomerRow.h"

#include "store/CustomerDatabase.h"
#include "store/Statement.h"

namespace kelvane {

std::string CustomerRow::cell(int column, std::size_t rowIndex) const
{
    switch (column) {
    case 0:
        return std::to_string(id);
    case 1:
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
    default:
        return {};
    }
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
}

bool readCustomersById(CustomerDatabase &db, std::span<const std::int64_t> ids, std::vector<CustomerRow> &rows)
{
    rows.clear();
    // Opened before the first look-up and kept until the return, so one transaction spans the
    // page.
    const ReadTransaction reading(db);
    // A look-up of the row id per customer: a page costs the same at the end of a long list as at its top.
    Statement byId(db, std::string("SELECT ") + kCustomerRowColumns + " FROM main_vexa WHERE id=?");
    if (!byId.ok())
        return false;
    for (const std::int64_t id : ids) {
        if (!byId.bind({id}))
            return false;
        switch (byId.step()) {
        case Statement::Step::Row:
            readCustomerRow(byId, rows.emplace_back());
            break;
        // No row for this id: `rows` can end up shorter than `ids`, so equal positions need not
        // match.
        case Statement::Step::Done:
            break;
        case Statement::Step::Error:
            // Rows read before the error stay in `rows`; the caller must go by the false.
            return false;
        }
    }
    byId.reset();
    return true;
}

} // namespace kelvane
