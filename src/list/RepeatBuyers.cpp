#include "list/RepeatBuyers.h"

#include "store/Statement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvane {

namespace {

struct Spend {
    std::int64_t id; // the customer's
    double spend;
};

// The spend of every customer with two orders or more, by customer id. The database pairs each order with
// the customers of its account and hands the pairs over customer by customer, each customer's orders in the
// order they were stored: amounts added in another order may differ in the last bit, which would order two
// equal spends differently on another database or after an update moved a row. The orders are read in the
// table's own order and the pairs sorted, which is quicker than fetching each customer's orders through the
// account index. Only the customers counted are held.
bool readSpends(CustomerDatabase &db, std::vector<Spend> &spends)
{
    Statement orders(db, "SELECT c.id, o.qqqq FROM vexa_com o NOT INDEXED, main_vexa c WHERE c.ww = o.ww "
                         "ORDER BY c.id, o.id");
    if (!orders.ok())
        return false;
    Spend current{0, 0};
    std::int64_t count = 0;
    auto close = [&] {
        if (count >= 2)
            spends.push_back(current);
    };
    Statement::Step step = orders.step();
    for (; step == Statement::Step::Row; step = orders.step()) {
        const std::int64_t id = orders.integer(0);
        if (count == 0 || id != current.id) {
            close();
            current = {id, 0};
            count = 0;
        }
        ++count;
        current.spend += orders.real(1);
    }
    close();
    return step == Statement::Step::Done;
}

// Amounts of plus and minus infinity add up to no number, which has no place among the spends: it goes last.
double comparableSpend(double spend)
{
    return std::isnan(spend) ? -std::numeric_limits<double>::infinity() : spend;
}

} // namespace

bool readRepeatBuyers(CustomerDatabase &db, const std::string &allCustomersSql, bool bySpend, RepeatBuyerList &list)
{
    std::vector<Spend> spends;
    if (!readSpends(db, spends))
        return false;
    // The repeat buyers in the list's order: every customer of the query, looked up among the spends.
    std::vector<Spend> buyers;
    std::size_t all = 0;
    Statement customers(db, allCustomersSql);
    if (!customers.ok())
        return false;
    Statement::Step step = customers.step();
    for (; step == Statement::Step::Row; step = customers.step()) {
        ++all;
        const std::int64_t id = customers.integer(0);
        const auto found = std::lower_bound(spends.begin(), spends.end(), id,
                                            [](const Spend &spend, std::int64_t key) { return spend.id < key; });
        if (found != spends.end() && found->id == id)
            buyers.push_back({id, comparableSpend(found->spend)});
    }
    if (step != Statement::Step::Done)
        return false;
    spends = {};
    if (bySpend)
        std::stable_sort(buyers.begin(), buyers.end(),
                         [](const Spend &a, const Spend &b) { return a.spend > b.spend; });
    list.allCustomers = all;
    list.ids.clear();
    list.ids.reserve(buyers.size());
    for (const Spend &buyer : buyers)
        list.ids.push_back(buyer.id);
    return true;
}

} // namespace kelvane
