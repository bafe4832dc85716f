#include "list/ListFill.h"

#include "list/CustomerSegments.h"
#include "list/Deduplication.h"
#include "list/LinkedAccounts.h"
#include "list/ListQuery.h"
#include "list/ListSearch.h"
#include "list/TemporaryValues.h"
#include "list/UnmatchedValues.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "store/Statement.h"

#include <algorithm>
#include <limits>
#include <span>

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

using FirstIds = std::function<void(const CustomerIds &)>;

// The ids of the customers in list order. As soon as the first kFirstRowCount of them are known (all of
// them when there are fewer), `first` gets them, while the query goes on. False when the query cannot be
// prepared or stepped to its end.
bool readIds(CustomerDatabase &db, const ListQuery &built, DeduplicationMark &mark, CustomerIds &ids,
             const FirstIds &first)
{
    if (built.usesValueTable && !storeTemporaryValues(db, mark, kSearchValuesTable, built.tableValues))
        return false;
    Statement query(db, built.sql);
    if (!query.ok() || !query.bind(built.params))
        return false;
    constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
    bool firstGiven = !first;
    Statement::Step step = query.readIntegers(0, ids, firstGiven ? kAll : kFirstRowCount);
    if (!firstGiven && step == Statement::Step::Row) {
        first(ids);
        firstGiven = true;
        step = query.readIntegers(0, ids, kAll);
    }
    if (step != Statement::Step::Done)
        return false;
    if (!firstGiven)
        first(ids);
    return true;
}

// The ids and first rows of the list.
struct ReadList {
    CustomerIds ids;
    std::vector<CustomerRow> firstRows;
};

bool readFirstRows(CustomerDatabase &db, ReadList &list)
{
    const std::size_t first = std::min(kFirstRowCount, list.ids.size());
    return readCustomersById(db, std::span(list.ids.data(), first), list.firstRows);
}

// The linked customers group by group, `first` getting the first rows as soon as they are read; under a
// sort, the groups' customers in its order.
bool readLinkedList(AppState &state, const ListQueryState &query, ReadList &list,
                    const std::function<void(const ReadList &)> &first)
{
    CustomerDatabase &db = state.database;
    bool firstRead = true;
    const bool sorted = isSortColumn(query.sortColumn);
    const auto firstIds = [&](const CustomerIds &ids) {
        const std::size_t count = std::min(kFirstRowCount, ids.size());
        firstRead = readCustomersById(db, std::span(ids.data(), count), list.firstRows);
        if (firstRead && first)
            first(list);
    };
    std::function<void(const CustomerIds &)> unsortedFirst;
    if (!sorted)
        unsortedFirst = firstIds;
    if (!readLinkedCustomers(db, list.ids, kFirstRowCount, unsortedFirst) || !firstRead)
        return false;
    if (!sorted)
        return true;
    Statement inOrder(db, "SELECT id FROM main_vexa WHERE id IN (SELECT listed_id FROM " + db.idListTable("linked") +
                              ")" + orderByClause(query));
    if (!inOrder.ok() || !inOrder.bind({db.idListValue(list.ids)}))
        return false;
    CustomerIds ids;
    ids.reserve(list.ids.size());
    Statement::Step step = inOrder.step();
    for (; step == Statement::Step::Row; step = inOrder.step())
        ids.push_back(inOrder.integer(0));
    if (step != Statement::Step::Done)
        return false;
    list.ids = std::move(ids);
    firstIds(list.ids);
    return firstRead;
}

// A column sort gives no row before every row is sorted, nor a server before it has sent every row, while
// the database finds the first page alone much sooner: the first page is read with its own statement and
// handed on, then the whole list (unless the page was not full). The rows kept are those of the whole list's
// first ids, read again when another program changed the data between the two.
bool readSortedList(AppState &state, const ListQuery &built, ReadList &list,
                    const std::function<void(const ReadList &)> &first)
{
    CustomerDatabase &db = state.database;
    DeduplicationMark &mark = state.listFill.deduplication;
    ListQuery page = built;
    page.sql += " limit " + std::to_string(kFirstRowCount);
    if (!readIds(db, page, mark, list.ids, {}) || !readCustomersById(db, list.ids, list.firstRows))
        return false;
    first(list);
    // A first page that is not full is the whole list: reading it again would only take as long once more.
    if (list.ids.size() < kFirstRowCount)
        return true;
    const CustomerIds pageIds = std::move(list.ids);
    list.ids.clear();
    ListQuery whole = built;
    whole.usesValueTable = false; // the first page's statement stored the values
    if (!readIds(db, whole, mark, list.ids, {}))
        return false;
    const std::size_t count = std::min(kFirstRowCount, list.ids.size());
    if (std::equal(list.ids.begin(), list.ids.begin() + static_cast<std::ptrdiff_t>(count), pageIds.begin(),
                   pageIds.end()))
        return true;
    return readCustomersById(db, std::span(list.ids.data(), count), list.firstRows);
}

// A segment listed from 客户分析 takes the average the window counted: its first page comes from the
// database's one look at the totals. Without one the buyers are classified first, which gives the average, and
// in its own order the list comes from the classification itself.
bool readSegmentList(AppState &state, const ListQueryState &query, const Segment &segment, int limit, ReadList &list,
                     const std::function<void(const ReadList &)> &first)
{
    if (query.segmentAverage) {
        const ListQuery built = buildListQuery(query, limit, *query.segmentAverage);
        if (first)
            return readSortedList(state, built, list, first);
        return readIds(state.database, built, state.listFill.deduplication, list.ids, {});
    }
    ClassifiedBuyers classified;
    if (!classifyBuyers(state.database, query.sinceDay, classified))
        return false;
    const ListQuery built = buildListQuery(query, limit, classified.averageSpend);
    if (isSortColumn(query.sortColumn)) {
        if (first)
            return readSortedList(state, built, list, first);
        return readIds(state.database, built, state.listFill.deduplication, list.ids, {});
    }
    list.ids = segmentCustomers(classified, segment);
    if (!readFirstRows(state.database, list))
        return false;
    if (first)
        first(list);
    return true;
}

// Reads the list; `first` gets the first rows when they are known, before the rest is read.
bool readList(AppState &state, const ListQueryState &query, ReadList &list,
              const std::function<void(const ReadList &)> &first)
{
    list = {};
    const int limit = parameterLimit(state.database);
    if (query.searchMode == kSearchModeLinked)
        return readLinkedList(state, query, list, first);
    if (const Segment *segment = findSegment(query.searchMode))
        return readSegmentList(state, query, *segment, limit, list, first);
    if (first &&
        (isSortColumn(query.sortColumn) || listsBySpend(query) || state.database.has(Capability::StatementsTravel)))
        return readSortedList(state, buildListQuery(query, limit), list, first);
    FirstIds firstIds;
    bool firstRead = true;
    firstIds = [&](const CustomerIds &ids) {
        const std::size_t count = std::min(kFirstRowCount, ids.size());
        firstRead = readCustomersById(state.database, std::span(ids.data(), count), list.firstRows);
        if (firstRead && first)
            first(list);
    };
    return readIds(state.database, buildListQuery(query, limit), state.listFill.deduplication, list.ids, firstIds) &&
           firstRead;
}

std::int64_t customerCount(CustomerDatabase &db)
{
    Statement count(db, "SELECT count(*) FROM main_vexa");
    return count.step() == Statement::Step::Row ? count.integer(0) : 0;
}

} // namespace

ListFillResult ListFill(AppState &state, Host &host, const ListFillSteps &steps)
{
    ++state.listFill.waiting;
    std::lock_guard fillGuard(state.listFill.running);
    --state.listFill.waiting;
    const ListQueryState query = takeQuery(state);
    ListFillResult result;
    result.titles = columnTitles(query);
    const bool firstFill = !state.listFill.lastQuery;
    result.newQuery = firstFill || !sameListQuery(*state.listFill.lastQuery, query);
    result.fromTop = state.listFill.fromTopOnNextFill.exchange(false) || result.newQuery;
    state.listFill.lastQuery = query;
    const bool keepStatus = state.listFill.keepStatusOnNextRefill.exchange(false) && !result.newQuery;

    const auto searchText = searchStatusText(query);
    // Part 0 says what the list shows, whatever another command (an import, a remark) wrote there since;
    // the first fill of the program leaves its welcome.
    const auto shownText = searchText || firstFill ? searchText : viewStatusText(query.searchMode);
    if (shownText && !keepStatus)
        host.setStatusText(0, *shownText);
    // The old count beside a new query's label would be read as its result; the first rows come before
    // the count. The window's start has said so for the first fill.
    if (result.newQuery && !firstFill)
        host.setStatusText(1, runningQueryText(query));

    DeduplicationMark &mark = state.listFill.deduplication;
    // Checking the keys this connection wrote is quick and goes first, so the list never shows what it
    // removes. The whole tables are checked after the list is shown.
    const bool wholeCheck = wholeCheckDue(state.database, mark);
    if (wholeCheck)
        mark = {}; // nothing counted from the data before may be kept
    else
        removeDuplicateRows(state.database, mark);

    ReadList list;
    std::function<void(const ReadList &)> showFirst;
    if (result.newQuery && steps.firstRows) {
        showFirst = [&](const ReadList &read) {
            ListFillResult first = result;
            first.ok = true;
            first.ids = std::make_shared<const CustomerIds>(
                read.ids.begin(),
                read.ids.begin() + static_cast<std::ptrdiff_t>(std::min(kFirstRowCount, read.ids.size())));
            first.firstRows = read.firstRows;
            steps.firstRows(first);
        };
    }
    bool read = readList(state, query, list, showFirst);
    auto ids = std::make_shared<const CustomerIds>(std::move(list.ids));
    bool countShown = false;
    if (read && wholeCheck) {
        if (steps.beforeWholeCheck) {
            ListFillResult shown = result;
            shown.ok = true;
            shown.ids = ids;
            shown.firstRows = list.firstRows;
            if (!keepStatus)
                host.setStatusText(1, listCountText(shown.size()));
            countShown = true;
            steps.beforeWholeCheck(shown);
        }
        // A fill asked for meanwhile (a search, say) goes first; the next fill checks the whole tables.
        const auto another = [&state] { return state.listFill.waiting > 0; };
        if (removeDuplicateRows(state.database, mark, another)) {
            read = readList(state, query, list, {});
            ids = std::make_shared<const CustomerIds>(std::move(list.ids));
            countShown = false;
        }
    }
    if (!read) {
        host.message(readFailureMessage(state.database.fault()), MessageStyle::Ok, "提示");
        return result;
    }
    result.ok = true;
    result.ids = ids;
    result.firstRows = std::move(list.firstRows);
    if (query.searchMode == kSearchModeAdvanced)
        result.unmatched = unmatchedSearchValues(state.database, mark, query.searchKeyword, *result.ids);
    {
        std::lock_guard guard(state.sharedMutex);
        state.listFill.unmatchedValues = result.unmatched;
    }
    if (!keepStatus) {
        // Only these count every customer for their share.
        if (isValueList(query.searchMode))
            host.setStatusText(0,
                               valueListStatusText(query, result.size(), customerCount(state.database)).value_or(""));
        if (query.searchMode == kSearchModeLinked)
            host.setStatusText(0, linkedStatusText(result.size()));
        if (!countShown)
            host.setStatusText(1, listCountText(result.size()));
    }
    return result;
}

std::string listCountText(std::size_t customers)
{
    return "当前共有：" + std::to_string(customers) + " 个客户";
}

void requestRefillKeepingStatus(AppState &state, Host &host, RefillPlace place)
{
    state.listFill.keepStatusOnNextRefill = true;
    if (place == RefillPlace::Top)
        state.listFill.fromTopOnNextFill = true;
    host.requestListFill();
}

void requestFillFromTop(AppState &state, Host &host)
{
    state.listFill.fromTopOnNextFill = true;
    host.requestListFill();
}

bool sameListQuery(const ListQueryState &a, const ListQueryState &b)
{
    return a.searchMode == b.searchMode && a.searchKeyword == b.searchKeyword && a.sortColumn == b.sortColumn &&
           a.sortAscending == b.sortAscending && a.tradeFirstDay == b.tradeFirstDay &&
           a.tradeLastDay == b.tradeLastDay && a.sinceDay == b.sinceDay && a.segmentAverage == b.segmentAverage;
}

} // namespace kelvane
