#include "export/NewestOrders.h"

#include "export/CustomerTableFormat.h"
#include "store/Statement.h"

namespace kelvane {

namespace {

// The newest order of every account the orders are read from: numbered within each account by SQLite's
// own order of the trade times, the first one kept. Orders without an account belong to nobody.
std::string newestOrdersQuery(const std::string &ordersRead)
{
    return "SELECT ww, dm, ddh, dz, cz, qqqq, addtime, spsx, wl, kddh FROM vexa_com JOIN (SELECT id AS newest, "
           "ROW_NUMBER() OVER (PARTITION BY ww ORDER BY addtime DESC, id DESC) AS n FROM " +
           ordersRead + ") ON id = newest WHERE n = 1";
}

std::string placeholders(std::size_t count)
{
    std::string list;
    for (std::size_t i = 0; i < count; ++i)
        list += i == 0 ? "?" : ",?";
    return list;
}

TableOrder readOrder(const Statement &query)
{
    TableOrder order;
    order.dm = query.text(1);
    order.ddh = query.text(2);
    order.dz = query.text(3);
    order.cz = query.text(4);
    if (!query.isNull(5))
        order.amount = query.real(5);
    order.addtime = query.text(6);
    order.spsx = query.text(7);
    order.wl = query.text(8);
    order.kddh = query.text(9);
    return order;
}

} // namespace

bool readNewestOrders(CustomerDatabase &db, const std::vector<CustomerRow> &customers, std::size_t fewCustomers,
                      NewestOrderFields &fields)
{
    fields.clear();
    for (const CustomerRow &customer : customers)
        fields.try_emplace(customer.ww);
    SqlParams accounts;
    // Many accounts: every order read once and sorted, instead of walking the account index, which reads
    // the order rows one at a time all over the file.
    std::string ordersRead = "vexa_com NOT INDEXED WHERE ww IS NOT NULL";
    if (customers.size() <= fewCustomers) {
        for (const auto &[account, none] : fields)
            accounts.emplace_back(account);
        ordersRead = "vexa_com WHERE ww IN (" + placeholders(accounts.size()) + ")";
    }
    Statement query(db, newestOrdersQuery(ordersRead));
    if (!query.ok() || !query.bind(accounts))
        return false;
    Statement::Step step = query.step();
    for (; step == Statement::Step::Row; step = query.step()) {
        const auto found = fields.find(query.text(0));
        if (found != fields.end()) {
            const TableOrder order = readOrder(query);
            found->second = exportOrderFields(&order);
        }
    }
    return step == Statement::Step::Done;
}

} // namespace kelvane
