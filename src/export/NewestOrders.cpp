/*
 * Looks up one customer per call together with its newest order, using a single statement that is
 * prepared once and kept in query_. Each read binds the id, steps once, copies the row out and
 * resets the statement for the next id. The row's columns 0 to 8 are the customer, 9 is the
 * order's id, and 10 to 18 are the order's details.
 */
#include "export/NewestOrders.h"

#include "export/CustomerTableFormat.h"

namespace kelvane {

namespace {

// The account's index holds the trade time beside the account, so the newest order is the last entry of
// the account's range: one look-up per customer, in the order SQLite itself gives to the trade times.
constexpr const char *kCustomerWithNewestOrder =
    "SELECT c.id, c.qq, c.ww, c.zfb, c.tel, c.xm, c.wx, c.yn, c.bs, o.id, o.dm, o.ddh, o.dz, o.cz, o.qqqq, "
    "o.addtime, o.spsx, o.wl, o.kddh FROM main_vexa c LEFT JOIN vexa_com o ON o.id = (SELECT id FROM vexa_com "
    "WHERE ww = c.ww ORDER BY addtime DESC, id DESC LIMIT 1) WHERE c.id = ?";

// The LEFT JOIN leaves this column null when the customer has no order. It must follow any change
// to the SELECT list.
constexpr int kFirstOrderColumn = 9;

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

CustomerWithNewestOrder::CustomerWithNewestOrder(CustomerDatabase &db) : query_(db, kCustomerWithNewestOrder) {}

CustomerWithNewestOrder::Read CustomerWithNewestOrder::read(std::int64_t id, CustomerRow &customer,
                                                            std::string &orderFields)
{
    if (!query_.bind({id}))
        return Read::Failed;
    // An error keeps this starting value. `customer` and `orderFields` are filled only when a row
    // was found.
    Read result = Read::Failed;
    switch (query_.step()) {
    case Statement::Step::Row: {
        readCustomerRow(query_, customer);
        if (query_.isNull(kFirstOrderColumn)) {
            orderFields = exportOrderFields(nullptr);
        } else {
            const TableOrder order = readOrder(query_);
            orderFields = exportOrderFields(&order);
        }
        result = Read::Found;
        break;
    }
    case Statement::Step::Done:
        result = Read::Missing;
        break;
    case Statement::Step::Error:
        break;
    }
    // SQLite needs a statement reset before it can be bound again; the row has been copied by now.
    query_.reset();
    return result;
}

} // namespace kelvane
