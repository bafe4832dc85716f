#include "list/ListFill.h"

#include "list/Deduplication.h"
#include "list/ListQuery.h"
#include "store/AppState.h"
#include "store/Host.h"
#include "store/Statement.h"

#include <sqlite3.h>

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

// Puts the values of a very long advanced search where its query reads them.
bool storeSearchValues(CustomerDatabase &db, const std::vector<std::string> &values, DeduplicationMark &mark)
{
    Transaction transaction(db);
    const std::int64_t changesBefore = db.totalChanges();
    if (!transaction.active())
        return false;
    if (!db.execute(std::string("CREATE TEMP TABLE IF NOT EXISTS ") + kSearchValuesTable + " (v TEXT PRIMARY KEY)") ||
        !db.execute(std::string("DELETE FROM ") + kSearchValuesTable))
        return false;
    Statement insert(db, std::string("INSERT OR IGNORE INTO ") + kSearchValuesTable + " (v) VALUES (?)");
    if (!insert.ok())
        return false;
    for (const auto &value : values) {
        if (!insert.run({value}))
            return false;
    }
    if (!transaction.commit())
        return false;
    keepMarkAfterOwnWrites(db, mark, changesBefore);
    return true;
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
    if (built.usesValueTable && !storeSearchValues(db, built.tableValues, mark))
        return false;
    Statement query(db, built.sql);
    if (!query.ok() || !query.bind(built.params))
        return false;
    Statement::Step step = query.step();
    for (; step == Statement::Step::Row; step = query.step())
        readRow(query, rows.emplace_back());
    return step == Statement::Step::Done;
}

std::int64_t customerCount(CustomerDatabase &db)
{
    Statement count(db, "SELECT count(*) FROM main_vexa");
    return count.ok() && count.step() == Statement::Step::Row ? count.integer(0) : 0;
}

} // namespace

ListFillResult ListFill(AppState &state, Host &host)
{
    std::lock_guard fillGuard(state.listFill.running);
    const ListQueryState query = takeQuery(state);
    ListFillResult result;
    result.titles = columnTitles(query);
    result.exportPending = query.exportPending;

    removeDuplicateRows(state.database, state.listFill.deduplication);
    if (const auto text = searchStatusText(query))
        host.setStatusText(0, *text);
    const ListQuery built = buildListQuery(query, parameterLimit(state.database));
    if (!readRows(state.database, built, state.listFill.deduplication, result.rows)) {
        result.rows.clear();
        host.message("记录集没打开！", MessageStyle::Ok, "提示");
        return result;
    }
    result.ok = true;
    if (query.searchMode == kSearchModeRepeatBuyers)
        host.setStatusText(0, repeatBuyersStatusText(result.rows.size(), customerCount(state.database)));
    host.setStatusText(1, "当前共有：" + std::to_string(result.rows.size()) + " 个客户");
    return result;
}

} // namespace kelvane
