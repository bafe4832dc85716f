#include "export/NewestOrders.h"

#include "export/CustomerTableFormat.h"
#include "store/CustomerDatabase.h"
#include "store/Statement.h"

namespace kelvane {

namespace {

// The account's index holds the trade time beside the account, so the newest order is the last entry of
// the account's range: one look-up per customer, in the order the database itself gives to the trade times.
std::string customersWithNewestOrder(const CustomerDatabase &db)
{
    return "SELECT " + customerRowColumnsOf("c", "") +
           ", o.id, o.dm, o.ddh, o.dz, o.cz, o.qqqq, o.addtime, o.spsx, o.wl, o.kddh FROM " + db.idListTable("page") +
           " JOIN main_vexa c ON c.id = page.listed_id LEFT JOIN vexa_com o ON o.id = (SELECT id FROM vexa_com "
           "WHERE ww = c.ww ORDER BY addtime DESC, id DESC LIMIT 1) ORDER BY page.listed_position";
}

// The order's columns follow the customer's; the export has no use for the totals.
constexpr int kFirstOrderColumn = kCustomerRowColumnCount;

TableOrder readOrder(const Statement &query)
{
    constexpr int first = kFirstOrderColumn + 1;
    TableOrder order;
    order.dm = query.text(first);
    order.ddh = query.text(first + 1);
    order.dz = query.text(first + 2);
    order.cz = query.text(first + 3);
    // A null amount stays unset, so its field is written empty and not as 0.
    if (!query.isNull(first + 4))
        order.amount = query.real(first + 4);
    order.addtime = query.text(first + 5);
    order.spsx = query.text(first + 6);
    order.wl = query.text(first + 7);
    order.kddh = query.text(first + 8);
    return order;
}

} // namespace

bool readCustomersWithNewestOrder(CustomerDatabase &db, std::span<const std::int64_t> ids,
                                  std::vector<CustomerWithNewestOrder> &read)
{
    read.clear();
    if (ids.empty())
        return true;
    Statement query(db, customersWithNewestOrder(db));
    if (!query.ok() || !query.bind({db.idListValue(ids)}))
        return false;
    read.reserve(ids.size());
    Statement::Step step = query.step();
    for (; step == Statement::Step::Row; step = query.step()) {
        CustomerWithNewestOrder &found = read.emplace_back();
        readCustomerRow(query, found.customer);
        if (query.isNull(kFirstOrderColumn)) {
            found.orderFields = exportOrderFields(nullptr);
        } else {
            const TableOrder order = readOrder(query);
            found.orderFields = exportOrderFields(&order);
        }
    }
    return step == Statement::Step::Done;
}

} // namespace kelvane
