#include "list/RepeatBuyers.h"

#include "store/Statement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace kelvane {

namespace {

struct OrderTotals {
    std::int64_t count = 0;
    double spend = 0;
};

struct Customer {
    std::int64_t id;
    std::string ww;
};

bool readAllCustomers(CustomerDatabase &db, const std::string &sql, std::vector<Customer> &customers)
{
    Statement query(db, sql);
    if (!query.ok())
        return false;
    Statement::Step step = query.step();
    for (; step == Statement::Step::Row; step = query.step())
        customers.push_back({query.integer(0), query.text(1)});
    return step == Statement::Step::Done;
}

// The order count and spend of each customer's account, keyed by the account texts of `customers`.
bool readTotals(CustomerDatabase &db, const std::vector<Customer> &customers,
                std::unordered_map<std::string_view, OrderTotals> &totals)
{
    totals.reserve(customers.size());
    for (const Customer &customer : customers)
        totals.try_emplace(customer.ww);
    // In the order they were stored: amounts added in another order may differ in the last bit, which
    // would order two equal spends differently on another database or after an update moved a row.
    Statement orders(db, "SELECT ww, qqqq FROM vexa_com WHERE ww IS NOT NULL ORDER BY id");
    if (!orders.ok())
        return false;
    Statement::Step step = orders.step();
    for (; step == Statement::Step::Row; step = orders.step()) {
        const auto found = totals.find(orders.textView(0));
        if (found == totals.end())
            continue;
        ++found->second.count;
        found->second.spend += orders.real(1);
    }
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
    std::vector<Customer> all;
    std::unordered_map<std::string_view, OrderTotals> totals;
    if (!readAllCustomers(db, allCustomersSql, all) || !readTotals(db, all, totals))
        return false;
    struct Buyer {
        double spend;
        std::size_t row; // in `all`
    };
    std::vector<Buyer> buyers;
    for (std::size_t row = 0; row < all.size(); ++row) {
        const OrderTotals &orders = totals.at(all[row].ww);
        if (orders.count >= 2)
            buyers.push_back({comparableSpend(orders.spend), row});
    }
    if (bySpend)
        std::stable_sort(buyers.begin(), buyers.end(),
                         [](const Buyer &a, const Buyer &b) { return a.spend > b.spend; });
    list.allCustomers = all.size();
    list.ids.clear();
    list.ids.reserve(buyers.size());
    for (const Buyer &buyer : buyers)
        list.ids.push_back(all[buyer.row].id);
    return true;
}

} // namespace kelvane
