#include "export/NewestOrders.h"

#include "export/CustomerTableFormat.h"
#include "store/Statement.h"

#include <unordered_map>

namespace kelvane {

namespace {

constexpr const char *kOrderColumns = "dm, ddh, dz, cz, qqqq, addtime, spsx, wl, kddh";

TableOrder readOrder(const Statement &query, int first)
{
    TableOrder order;
    order.dm = query.text(first);
    order.ddh = query.text(first + 1);
    order.dz = query.text(first + 2);
    order.cz = query.text(first + 3);
    if (!query.isNull(first + 4))
        order.amount = query.real(first + 4);
    order.addtime = query.text(first + 5);
    order.spsx = query.text(first + 6);
    order.wl = query.text(first + 7);
    order.kddh = query.text(first + 8);
    return order;
}

// One query per customer: quick for the few customers of a search.
class NewestOrderLookup : public NewestOrders {
public:
    explicit NewestOrderLookup(CustomerDatabase &db)
        : query_(db, std::string("SELECT ") + kOrderColumns +
                         " FROM vexa_com WHERE ww=? ORDER BY addtime DESC, id DESC LIMIT 1")
    {
    }

    bool orderFields(const std::string &ww, std::string &fields) override
    {
        if (!query_.bind({ww}))
            return false;
        const Statement::Step step = query_.step();
        if (step == Statement::Step::Row) {
            const TableOrder order = readOrder(query_, 0);
            fields = exportOrderFields(&order);
        } else {
            fields = exportOrderFields(nullptr);
        }
        query_.reset();
        return step != Statement::Step::Error;
    }

private:
    Statement query_;
};

// Where an order's addtime stands in SQLite's order of values: NULL, then numbers, then texts, then blobs.
struct TradeTimeKey {
    int rank = -1; // -1: no order seen
    double number = 0;
    std::string text;
    std::int64_t id = 0;

    bool isBefore(const TradeTimeKey &other) const
    {
        if (rank != other.rank)
            return rank < other.rank;
        if (rank == 1 && number != other.number)
            return number < other.number;
        if (rank >= 2 && text != other.text)
            return text < other.text; // BINARY collation: byte order
        return id < other.id;
    }
};

// One pass over all orders in the order of the file: for many customers a read of every order page once
// is far cheaper than a look-up per customer, which reads the pages of every customer's orders apart.
class NewestOrderScan : public NewestOrders {
public:
    NewestOrderScan(CustomerDatabase &db, const std::vector<CustomerRow> &customers)
    {
        newest_.reserve(customers.size());
        for (const CustomerRow &customer : customers)
            newest_.try_emplace(customer.ww);
        ok_ = scan(db);
    }

    bool orderFields(const std::string &ww, std::string &fields) override
    {
        const auto found = newest_.find(ww);
        fields =
            found == newest_.end() || found->second.key.rank < 0 ? exportOrderFields(nullptr) : found->second.fields;
        return ok_;
    }

private:
    struct Newest {
        TradeTimeKey key;
        std::string fields;
    };

    bool scan(CustomerDatabase &db)
    {
        Statement query(db, std::string("SELECT ww IS NULL, ww, id, typeof(addtime), addtime, ") + kOrderColumns +
                                " FROM vexa_com");
        if (!query.ok())
            return false;
        Statement::Step step = query.step();
        std::string ww;
        TradeTimeKey key;
        for (; step == Statement::Step::Row; step = query.step()) {
            if (query.integer(0) != 0)
                continue; // an order without an account belongs to nobody
            ww = query.text(1);
            const auto found = newest_.find(ww);
            if (found == newest_.end())
                continue;
            readKey(query, key);
            if (found->second.key.rank >= 0 && !found->second.key.isBefore(key))
                continue;
            found->second.key = key;
            const TableOrder order = readOrder(query, 5);
            found->second.fields = exportOrderFields(&order);
        }
        return step == Statement::Step::Done;
    }

    static void readKey(const Statement &query, TradeTimeKey &key)
    {
        const std::string type = query.text(3);
        key.id = query.integer(2);
        key.rank = type == "null" ? 0 : type == "integer" || type == "real" ? 1 : type == "text" ? 2 : 3;
        key.number = key.rank == 1 ? query.real(4) : 0;
        key.text = key.rank >= 2 ? query.text(4) : std::string();
    }

    std::unordered_map<std::string, Newest> newest_;
    bool ok_ = false;
};

} // namespace

std::unique_ptr<NewestOrders> newestOrders(CustomerDatabase &db, const std::vector<CustomerRow> &customers,
                                           std::size_t scanFrom)
{
    if (customers.size() >= scanFrom)
        return std::make_unique<NewestOrderScan>(db, customers);
    return std::make_unique<NewestOrderLookup>(db);
}

} // namespace kelvane
