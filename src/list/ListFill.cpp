#include "list/ListFill.h"

#include "list/Deduplication.h"
#include "list/ListQuery.h"
#include "list/ListSearch.h"
#include "list/RepeatBuyers.h"
#include "list/TemporaryValues.h"
#include "list/UnmatchedValues.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "store/Statement.h"

namespace kelvane {

namespace {

ListQueryState takeQuery(AppState &state)
{
    std::lock_guard guard(state.sharedMutex);
    return state.listQuery;
}

int parameterLimit(CustomerDatabase &db)
{
    auto guard = db.lock();
    return db.maxParameters();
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
        readCustomerRow(query, rows.emplace_back());
    return step == Statement::Step::Done;
}

} // namespace

ListFillResult ListFill(AppState &state, Host &host)
{
    std::lock_guard fillGuard(state.listFill.running);
    const ListQueryState query = takeQuery(state);
    ListFillResult result;
    result.titles = columnTitles(query);
    const bool firstFill = !state.listFill.lastQuery;
    result.newQuery = firstFill || !sameListQuery(*state.listFill.lastQuery, query);
    state.listFill.lastQuery = query;
    const bool keepStatus = state.listFill.keepStatusOnNextRefill.exchange(false) && !result.newQuery;

    const auto searchText = searchStatusText(query);
    // Part 0 says what the list shows, whatever another command (an import, a remark) wrote there since;
    // the first fill of the program leaves its welcome.
    const auto shownText = searchText || firstFill ? searchText : viewStatusText(query.searchMode);
    if (shownText && !keepStatus)
        host.setStatusText(0, *shownText);
    // The old count beside a new query's label would be read as its result.
    if (result.newQuery && !firstFill)
        host.setStatusText(1, searchText ? kSearchingText : kReadingListText);
    removeDuplicateRows(state.database, state.listFill.deduplication);
    const ListQuery built = buildListQuery(query, parameterLimit(state.database));
    bool read = false;
    // The repeat buyers' query reads every customer: their number gives the share.
    std::size_t allCustomers = 0;
    if (built.repeatBuyers) {
        RepeatBuyerList repeat;
        read = readRepeatBuyers(state.database, built.sql, !isSortColumn(query.sortColumn), repeat);
        result.rows = std::move(repeat.rows);
        allCustomers = repeat.allCustomers;
    } else {
        read = readRows(state.database, built, state.listFill.deduplication, result.rows);
    }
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
        host.setStatusText(1, listCountText(result.rows.size()));
    }
    return result;
}

std::string listCountText(std::size_t customers)
{
    return "当前共有：" + std::to_string(customers) + " 个客户";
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
