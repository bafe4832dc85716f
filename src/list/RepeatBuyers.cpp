#include "list/RepeatBuyers.h"

#include "store/CustomerDatabase.h"
#include "store/Statement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace kelvane {

namespace {

using RankedIds = std::vector<std::pair<std::int64_t, std::uint32_t>>;

struct OrderTotals {
    std::int64_t count = 0;
    double spend = 0;
};

enum class RankedRead { Read, Stale, Failed };

bool readAllCustomers(CustomerDatabase &db, const std::string &sql, std::vector<CustomerRow> &rows)
{
    Statement query(db, sql);
    if (!query.ok())
        return false;
    Statement::Step step = query.step();
    for (; step == Statement::Step::Row; step = query.step())
        readCustomerRow(query, rows.emplace_back());
    return step == Statement::Step::Done;
}

// Finds an account by a view of a text: the look-up of each order needs no copy of its account.
struct AccountHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view account) const { return std::hash<std::string_view>{}(account); }
};

// Orders read but not yet added to their accounts' totals.
class OrderBatch {
public:
    static constexpr std::size_t kSize = 8192;

    OrderBatch()
    {
        accounts_.reserve(kSize * 16);
        orders_.reserve(kSize);
    }
    bool full() const { return orders_.size() == kSize; }
    void add(std::string_view account, double amount)
    {
        orders_.push_back({accounts_.size(), account.size(), amount});
        accounts_.append(account);
    }
    template <typename AddOrder> void flush(AddOrder addOrder)
    {
        for (const Order &order : orders_)
            addOrder(std::string_view(accounts_).substr(order.start, order.length), order.amount);
        accounts_.clear();
        orders_.clear();
    }

private:
    struct Order {
        std::size_t start, length;
        double amount;
    };
    std::string accounts_; // the accounts one after the other
    std::vector<Order> orders_;
};

// The order count and spend of each row's account, summed in the order table's order. An order
// without an account counts for a customer without one (both read as the empty text).
bool totalsOfRows(CustomerDatabase &db, const std::vector<CustomerRow> &rows, std::vector<OrderTotals> &totals)
{
    std::unordered_map<std::string, OrderTotals, AccountHash, std::equal_to<>> byAccount;
    byAccount.reserve(rows.size());
    for (const CustomerRow &row : rows)
        byAccount.try_emplace(row.ww);
    const auto addOrder = [&byAccount](std::string_view account, double amount) {
        const auto found = byAccount.find(account);
        if (found == byAccount.end())
            return;
        ++found->second.count;
        found->second.spend += amount;
    };
    // The orders are added a batch at a time, after reading it: look-ups one after the other wait on
    // memory together, while a look-up after each row read waits alone (twice the time on 1,000,000
    // orders).
    OrderBatch batch;
    Statement orders(db, "SELECT ww, qqqq FROM vexa_com");
    if (!orders.ok())
        return false;
    Statement::Step step = orders.step();
    for (; step == Statement::Step::Row; step = orders.step()) {
        batch.add(orders.textView(0), orders.real(1));
        if (batch.full())
            batch.flush(addOrder);
    }
    if (step != Statement::Step::Done)
        return false;
    batch.flush(addOrder);
    totals.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        totals[i] = byAccount.find(rows[i].ww)->second;
    return true;
}

struct Buyer {
    double spend;
    std::int64_t id;
    std::size_t row; // in the rows the totals belong to
};

// The rows with two orders or more, by spend: highest first, equal spends newest (highest id) first.
std::vector<Buyer> buyersBySpend(const std::vector<CustomerRow> &rows, const std::vector<OrderTotals> &totals)
{
    std::vector<Buyer> buyers;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (totals[i].count < 2)
            continue;
        // Amounts of plus and minus infinity add up to no number, which has no place in an order.
        const double spend = std::isnan(totals[i].spend) ? -std::numeric_limits<double>::infinity() : totals[i].spend;
        buyers.push_back({spend, rows[i].id, i});
    }
    std::sort(buyers.begin(), buyers.end(),
              [](const Buyer &a, const Buyer &b) { return a.spend != b.spend ? a.spend > b.spend : a.id > b.id; });
    return buyers;
}

RankedIds rankedIds(const std::vector<Buyer> &bySpend)
{
    RankedIds byId;
    byId.reserve(bySpend.size());
    for (std::size_t rank = 0; rank < bySpend.size(); ++rank)
        byId.emplace_back(bySpend[rank].id, static_cast<std::uint32_t>(rank));
    std::sort(byId.begin(), byId.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    return byId;
}

// Finds ids in RankedIds. Ids asked for highest first, as the newest-first list reads them, are found
// by walking along; any other order is searched for.
class RankFinder {
public:
    explicit RankFinder(const RankedIds &byId) : byId_(byId) {}

    std::optional<std::uint32_t> find(std::int64_t id)
    {
        if (next_ < byId_.size() && byId_[next_].first == id)
            return byId_[next_++].second;
        // Between the entry walked past and the next one: not ranked.
        if (next_ < byId_.size() && byId_[next_].first < id && (next_ == 0 || byId_[next_ - 1].first > id))
            return std::nullopt;
        const auto found = std::lower_bound(byId_.begin(), byId_.end(), id,
                                            [](const auto &entry, std::int64_t value) { return entry.first > value; });
        next_ = static_cast<std::size_t>(found - byId_.begin());
        if (found == byId_.end() || found->first != id)
            return std::nullopt;
        ++next_;
        return found->second;
    }

private:
    const RankedIds &byId_;
    std::size_t next_ = 0;
};

// Gathers the rows of a fill in list order: in the query's order, or each in its place by spend.
class RowPlacer {
public:
    RowPlacer(std::vector<CustomerRow> &rows, std::size_t count, bool bySpend)
        : rows_(rows), expected_(count), bySpend_(bySpend)
    {
        rows_.clear();
        if (!bySpend_) {
            rows_.reserve(count);
            return;
        }
        rows_.resize(count);
        placed_.assign(count, false);
        buffer_.resize(kBufferSize);
        bufferRanks_.resize(kBufferSize);
    }

    // The row to read the customer of this rank into.
    CustomerRow &next(std::uint32_t rank)
    {
        ++count_;
        if (!bySpend_)
            return rows_.emplace_back();
        if (buffered_ == kBufferSize)
            flush();
        bufferRanks_[buffered_] = rank;
        return buffer_[buffered_++];
    }

    // True when each rank came exactly once.
    bool finish()
    {
        flush();
        return count_ == expected_ && !clash_;
    }

private:
    // Rows bound for their places are read into a small buffer and put there a buffer at a time:
    // writing each into its far place between two reads costs a sixth more than the whole read.
    static constexpr std::size_t kBufferSize = 256;

    void flush()
    {
        for (std::size_t i = 0; i < buffered_; ++i) {
            const std::uint32_t rank = bufferRanks_[i];
            if (rank >= rows_.size() || placed_[rank]) {
                clash_ = true;
                continue;
            }
            placed_[rank] = true;
            rows_[rank] = std::move(buffer_[i]);
        }
        buffered_ = 0;
    }

    std::vector<CustomerRow> &rows_;
    std::size_t expected_;
    bool bySpend_;
    std::size_t count_ = 0;
    bool clash_ = false;
    std::vector<bool> placed_;
    std::vector<CustomerRow> buffer_;
    std::vector<std::uint32_t> bufferRanks_;
    std::size_t buffered_ = 0;
};

// Reads the ranked customers into their places and skips the others unread. Stale when the query did
// not give exactly the ranked customers.
RankedRead readRanked(CustomerDatabase &db, const std::string &sql, bool bySpend, const RepeatBuyerRanks &ranks,
                      RepeatBuyerList &list)
{
    Statement query(db, sql);
    if (!query.ok())
        return RankedRead::Failed;
    RankFinder finder(ranks.byId);
    RowPlacer placer(list.rows, ranks.byId.size(), bySpend);
    list.allCustomers = 0;
    Statement::Step step = query.step();
    for (; step == Statement::Step::Row; step = query.step()) {
        ++list.allCustomers;
        if (const auto rank = finder.find(query.integer(0)))
            readCustomerRow(query, placer.next(*rank));
    }
    if (step != Statement::Step::Done)
        return RankedRead::Failed;
    return placer.finish() ? RankedRead::Read : RankedRead::Stale;
}

} // namespace

void dropStaleRanks(RepeatBuyerRanks &ranks, const DeduplicationMark &now)
{
    if (!sameMark(ranks.mark, now))
        ranks = {};
}

bool readRepeatBuyers(CustomerDatabase &db, const std::string &allCustomersSql, bool bySpend,
                      const DeduplicationMark &now, RepeatBuyerRanks &ranks, RepeatBuyerList &list)
{
    if (sameMark(ranks.mark, now)) {
        const RankedRead read = readRanked(db, allCustomersSql, bySpend, ranks, list);
        if (read != RankedRead::Stale)
            return read == RankedRead::Read;
    }
    ranks = {};
    std::vector<CustomerRow> all;
    std::vector<OrderTotals> totals;
    if (!readAllCustomers(db, allCustomersSql, all) || !totalsOfRows(db, all, totals))
        return false;
    const std::vector<Buyer> buyers = buyersBySpend(all, totals);
    list.allCustomers = all.size();
    list.rows.clear();
    list.rows.reserve(buyers.size());
    if (bySpend) {
        for (const Buyer &buyer : buyers)
            list.rows.push_back(std::move(all[buyer.row]));
    } else {
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (totals[i].count >= 2)
                list.rows.push_back(std::move(all[i]));
        }
    }
    // Ranks counted without a sound mark could never be told apart from stale ones.
    if (now.valid)
        ranks = {now, rankedIds(buyers)};
    return true;
}

} // namespace kelvane
