#include "store/sqlite/FileTotals.h"

#include "store/sqlite/FileDatabase.h"
#include "store/sqlite/FileStatement.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvane::FileTotals {

namespace {

// A trade time that starts with a day "YYYY-MM-DD", as the trade-time searches compare it; NULL otherwise.
std::string tradeDay(const std::string &value)
{
    return "CASE WHEN " + value + " GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' THEN " + value + " END";
}

// The newest customer of an account: the one the de-duplication keeps.
std::string customerOf(const std::string &account)
{
    return "(SELECT max(id) FROM main_vexa WHERE ww = " + account + ")";
}

// The totals of one account counted again from its orders, the amounts added in the order the orders were
// stored. `when` limits it further (an SQL condition of the trigger's row).
std::string recount(const std::string &account, const std::string &when = "1")
{
    return "DELETE FROM kelvane_totals WHERE ww = " + account + " AND " + when +
           ";\n"
           "INSERT INTO kelvane_totals (ww, customer, orders, spend, first_trade, last_trade) SELECT " +
           account + ", " + customerOf(account) + ", count(*), total(q), min(d), max(d) FROM (SELECT qqqq AS q, " +
           tradeDay("addtime") + " AS d FROM vexa_com WHERE ww = " + account +
           " ORDER BY id) HAVING count(*) > 0 AND " + when + ";\n";
}

// The table and the triggers that keep it. A new order adds itself to its account's totals; an order
// removed or changed has its account counted again, which also finds the first and last trade time anew.
// A customer added, removed or given another account moves the customer of the accounts concerned.
std::vector<std::string> schemaStatements()
{
    const std::string added = tradeDay("new.addtime");
    const std::string newestCustomer =
        "UPDATE kelvane_totals SET customer = new.id WHERE ww = new.ww AND (customer IS NULL OR customer < new.id);\n";
    const std::string nextCustomer =
        "UPDATE kelvane_totals SET customer = " + customerOf("old.ww") + " WHERE ww = old.ww AND customer = old.id;\n";
    return {
        "CREATE TABLE kelvane_totals (ww TEXT PRIMARY KEY, customer INTEGER, orders INTEGER, spend REAL, "
        "first_trade TEXT, last_trade TEXT) WITHOUT ROWID",
        "CREATE TRIGGER kelvane_totals_order_added AFTER INSERT ON vexa_com WHEN new.ww IS NOT NULL BEGIN\n"
        "INSERT INTO kelvane_totals (ww, customer, orders, spend, first_trade, last_trade) SELECT new.ww, " +
            customerOf("new.ww") + ", 1, coalesce(new.qqqq + 0.0, 0.0), d, d FROM (SELECT " + added +
            " AS d) WHERE 1\n"
            "ON CONFLICT (ww) DO UPDATE SET orders = orders + 1, spend = spend + excluded.spend, "
            "first_trade = coalesce(min(first_trade, excluded.first_trade), first_trade, excluded.first_trade), "
            "last_trade = coalesce(max(last_trade, excluded.last_trade), last_trade, excluded.last_trade);\n"
            "END",
        "CREATE TRIGGER kelvane_totals_order_removed AFTER DELETE ON vexa_com WHEN old.ww IS NOT NULL BEGIN\n" +
            recount("old.ww") + "END",
        "CREATE TRIGGER kelvane_totals_order_changed AFTER UPDATE OF id, ww, qqqq, addtime ON vexa_com WHEN old.id "
        "IS NOT new.id OR old.ww IS NOT new.ww OR old.qqqq IS NOT new.qqqq OR old.addtime IS NOT new.addtime "
        "BEGIN\n" +
            recount("old.ww") + recount("new.ww", "new.ww IS NOT old.ww") + "END",
        "CREATE TRIGGER kelvane_totals_customer_added AFTER INSERT ON main_vexa WHEN new.ww IS NOT NULL BEGIN\n" +
            newestCustomer + "END",
        "CREATE TRIGGER kelvane_totals_customer_removed AFTER DELETE ON main_vexa WHEN old.ww IS NOT NULL BEGIN\n" +
            nextCustomer + "END",
        "CREATE TRIGGER kelvane_totals_customer_changed AFTER UPDATE OF id, ww ON main_vexa WHEN old.id IS NOT "
        "new.id OR old.ww IS NOT new.ww BEGIN\n" +
            nextCustomer + newestCustomer + "END",
    };
}

// The share of the work done, reported only when it grows.
class Share {
public:
    explicit Share(const std::function<void(int)> &progress) : progress_(progress) {}

    void report(std::int64_t done, std::int64_t total)
    {
        const int percent = total <= 0 ? 100 : static_cast<int>(std::clamp<std::int64_t>(done * 100 / total, 0, 100));
        if (percent <= reported_)
            return;
        reported_ = percent;
        if (progress_)
            progress_(percent);
    }

private:
    const std::function<void(int)> &progress_;
    int reported_ = -1;
};

// SQLite says nothing while it sorts every order by account before the first row: the steps of its program
// tell how far it has come. The sort is taken as this share of the whole.
constexpr std::int64_t kSortShare = 70;
constexpr int kStepsPerCall = 10000;
// Steps SQLite's program takes per order while it reads and sorts them, measured on its plan.
constexpr std::int64_t kSortStepsPerOrder = 12;

struct SortProgress {
    Share &share;
    std::int64_t orders;
    std::int64_t steps = 0;
};

int onSortSteps(void *context)
{
    auto &sort = *static_cast<SortProgress *>(context);
    sort.steps += kStepsPerCall;
    const std::int64_t total = std::max<std::int64_t>(sort.orders * kSortStepsPerOrder, 1);
    // Just below the sort's share until the first row is there, however the estimate went.
    sort.share.report(std::min(sort.steps, total - 1) * kSortShare / total, 100);
    return 0;
}

std::int64_t largestOrderId(FileDatabase &db)
{
    FileStatement last(db.handle(), "SELECT max(id) FROM vexa_com");
    return last.step() == StepResult::Row ? std::max<std::int64_t>(last.integer(0), 0) : 0;
}

struct AccountTotals {
    std::string account;
    std::int64_t orders = 0;
    double spend = 0;
    std::optional<std::string> first, last;
};

SqlValue textOrNull(const std::optional<std::string> &text)
{
    return text ? SqlValue(*text) : SqlValue(nullptr);
}

// Counts every account's orders in the order they were stored, account after account, and stores the totals.
bool countEveryAccount(FileDatabase &db, Share &share)
{
    const std::int64_t orders = largestOrderId(db);
    FileStatement read(db.handle(), "SELECT ww, qqqq, " + tradeDay("addtime") +
                                        " FROM vexa_com WHERE ww IS NOT NULL ORDER BY ww, id");
    FileStatement customer(db.handle(), "SELECT max(id) FROM main_vexa WHERE ww = ?");
    FileStatement store(db.handle(), "INSERT INTO kelvane_totals (ww, customer, orders, spend, first_trade, "
                                     "last_trade) VALUES (?, ?, ?, ?, ?, ?)");
    if (!read.ok() || !customer.ok() || !store.ok())
        return false;
    AccountTotals current;
    auto flush = [&] {
        if (current.orders == 0)
            return true;
        if (!customer.bindValues({current.account}, false) || customer.step() != StepResult::Row)
            return false;
        const SqlValue id = customer.isNull(0) ? SqlValue(nullptr) : SqlValue(customer.integer(0));
        customer.reset();
        const bool stored = store.bindValues({current.account, id, current.orders, current.spend,
                                              textOrNull(current.first), textOrNull(current.last)},
                                             false) &&
                            store.step() == StepResult::Done;
        store.reset();
        return stored;
    };
    SortProgress sort{share, orders};
    sqlite3_progress_handler(db.handle(), kStepsPerCall, onSortSteps, &sort);
    StepResult step = read.step();
    sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
    std::int64_t seen = 0;
    for (; step == StepResult::Row; step = read.step()) {
        const std::string_view account = read.textView(0);
        if (current.orders == 0 || account != current.account) {
            if (!flush())
                return false;
            current = AccountTotals{};
            current.account = account;
        }
        ++current.orders;
        // As total() adds them: NULL adds nothing, a text that is no number adds 0.
        current.spend += read.isNull(1) ? 0.0 : read.real(1);
        if (!read.isNull(2)) {
            std::string day(read.textView(2));
            if (!current.first || day < *current.first)
                current.first = day;
            if (!current.last || day > *current.last)
                current.last = std::move(day);
        }
        if (++seen % 65536 == 0)
            share.report(kSortShare + seen * (100 - kSortShare) / std::max<std::int64_t>(orders, 1), 100);
    }
    return step == StepResult::Done && flush();
}

} // namespace

bool missing(FileDatabase &db)
{
    FileStatement find(db.handle(), "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'kelvane_totals'");
    return !find.hasRow({});
}

bool create(FileDatabase &db, const std::function<void(int percent)> &onShare)
{
    Share share(onShare);
    for (const std::string &statement : schemaStatements()) {
        if (!db.execute(statement))
            return false;
    }
    if (!countEveryAccount(db, share))
        return false;
    share.report(100, 100);
    return true;
}

} // namespace kelvane::FileTotals
