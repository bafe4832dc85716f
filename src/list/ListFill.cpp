#include "list/ListFill.h"

#include "list/Deduplication.h"
#include "list/ListQuery.h"
#include "list/TemporaryValues.h"
#include "list/UnmatchedValues.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "store/Statement.h"

#include <sqlite3.h>

#include <algorithm>
#include <unordered_map>

namespace kelvane {

namespace {

// Takes the query the fill works on, records the ORDER BY it will use and takes over an export request.
ListQueryState takeQuery(AppState &state)
{
    std::lock_guard guard(state.sharedMutex);
    state.listQuery.orderByClause = orderByClause(state.listQuery);
    ListQueryState query = state.listQuery;
    state.listQuery.exportPending = false;
    return query;
}

int parameterLimit(CustomerDatabase &db)
{
    auto guard = db.lock();
    return db.handle() ? sqlite3_limit(db.handle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1) : 0;
}

// Fills the row in place: a list of many customers is read without moving each one again.
void readRow(const Statement &query, CustomerRow &row)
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

// The customers in list order; false when the query cannot be prepared or stepped to its end.
bool readRows(CustomerDatabase &db, const ListQuery &built, DeduplicationMark &mark, std::vector<CustomerRow> &rows)
{
    if (built.usesValueTable && !storeTemporaryValues(db, mark, kSearchValuesTable, built.tableValues))
        return false;
    Statement query(db, built.sql);
    if (!query.ok() || !query.bind(built.params))
        return false;
    Statement::Step step = query.step();
    for (; step == Statement::Step::Row; step = query.step())
        readRow(query, rows.emplace_back());
    return step == Statement::Step::Done;
}

struct OrderTotals {
    std::int64_t count = 0;
    double spend = 0;
};

// Keeps the customers with two orders or more, by their spend (highest first) unless a sort
// column is in force; equal spends keep the order of the query (newest first).
bool keepRepeatBuyers(CustomerDatabase &db, bool bySpend, std::vector<CustomerRow> &rows)
{
    std::unordered_map<std::string, OrderTotals> totals;
    Statement orders(db, "SELECT ww, qqqq FROM vexa_com");
    if (!orders.ok())
        return false;
    Statement::Step step = orders.step();
    for (; step == Statement::Step::Row; step = orders.step()) {
        OrderTotals &total = totals[orders.text(0)];
        ++total.count;
        total.spend += orders.real(1);
    }
    if (step != Statement::Step::Done)
        return false;
    std::vector<std::pair<double, std::size_t>> kept;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto found = totals.find(rows[i].ww);
        if (found != totals.end() && found->second.count >= 2)
            kept.emplace_back(found->second.spend, i);
    }
    if (bySpend)
        std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<CustomerRow> repeat;
    repeat.reserve(kept.size());
    for (const auto &entry : kept)
        repeat.push_back(std::move(rows[entry.second]));
    rows = std::move(repeat);
    return true;
}

} // namespace

ListFillResult ListFill(AppState &state, Host &host)
{
    std::lock_guard fillGuard(state.listFill.running);
    const ListQueryState query = takeQuery(state);
    ListFillResult result;
    result.titles = columnTitles(query);
    result.exportPending = query.exportPending;
    const bool firstFill = !state.listFill.lastQuery;
    result.newQuery = firstFill || !sameListQuery(*state.listFill.lastQuery, query);
    state.listFill.lastQuery = query;
    const bool keepStatus = state.listFill.keepStatusOnNextRefill.exchange(false) && !result.newQuery;

    const auto searchText = searchStatusText(query);
    if (searchText && !keepStatus)
        host.setStatusText(0, *searchText);
    // The old count beside a new query's label would be read as its result.
    if (result.newQuery && !firstFill)
        host.setStatusText(1, searchText ? kSearchingText : kReadingListText);
    removeDuplicateRows(state.database, state.listFill.deduplication);
    const ListQuery built = buildListQuery(query, parameterLimit(state.database));
    const bool bySpend = !isSortColumn(query.sortColumn);
    bool read = readRows(state.database, built, state.listFill.deduplication, result.rows);
    // The repeat buyers' query reads every customer: their number gives the share.
    const std::size_t allCustomers = result.rows.size();
    if (read && built.repeatBuyers)
        read = keepRepeatBuyers(state.database, bySpend, result.rows);
    if (!read) {
        result.rows.clear();
        host.message("记录集没打开！", MessageStyle::Ok, "提示");
        return result;
    }
    result.ok = true;
    if (query.searchMode == kSearchModeAdvanced)
        result.unmatched =
            unmatchedSearchValues(state.database, state.listFill.deduplication, query.searchKeyword, result.rows);
    {
        std::lock_guard guard(state.sharedMutex);
        state.listFill.unmatchedValues = result.unmatched;
    }
    if (!keepStatus) {
        if (query.searchMode == kSearchModeRepeatBuyers)
            host.setStatusText(0, repeatBuyersStatusText(result.rows.size(), static_cast<std::int64_t>(allCustomers)));
        host.setStatusText(1, "当前共有：" + std::to_string(result.rows.size()) + " 个客户");
    }
    return result;
}

void requestRefillKeepingStatus(AppState &state, Host &host)
{
    state.listFill.keepStatusOnNextRefill = true;
    host.requestListFill();
}

bool sameListQuery(const ListQueryState &a, const ListQueryState &b)
{
    return a.searchMode == b.searchMode && a.searchKeyword == b.searchKeyword && a.sortColumn == b.sortColumn &&
           a.sortAscending == b.sortAscending && a.tradeFirstDay == b.tradeFirstDay && a.tradeLastDay == b.tradeLastDay;
}

} // namespace kelvane
