#include "list/TemporaryValues.h"

#include "list/Deduplication.h"
#include "store/CustomerDatabase.h"
#include "store/Statement.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <unordered_set>

namespace kelvane {

namespace {

// The values one INSERT stores at most.
constexpr std::size_t kValuesPerStatement = 1000;

// "(?), (?), ..." for `count` rows of one value.
std::string rowPlaceholders(std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += i > 0 ? ", (?)" : "(?)";
    return text;
}

} // namespace

bool storeTemporaryValues(CustomerDatabase &db, DeduplicationMark &mark, const std::string &table,
                          const std::vector<std::string> &values)
{
    Transaction transaction(db);
    const std::int64_t changesBefore = db.totalChanges();
    if (!transaction.active())
        return false;
    if (!db.execute("CREATE TEMP TABLE IF NOT EXISTS " + table + " (v TEXT PRIMARY KEY)") ||
        !db.execute("DELETE FROM " + table))
        return false;
    // Each value once (the key refuses a repeated one), as many in one statement as it may bind: on a
    // server every statement is a trip there and back.
    std::vector<SqlRef> distinct;
    std::unordered_set<std::string_view> seen;
    for (const auto &value : values) {
        if (seen.insert(value).second)
            distinct.emplace_back(std::string_view(value));
    }
    const std::size_t perStatement = std::min<std::size_t>(kValuesPerStatement, std::max(db.maxParameters(), 1));
    for (std::size_t first = 0; first < distinct.size(); first += perStatement) {
        const std::size_t count = std::min(perStatement, distinct.size() - first);
        Statement insert(db, "INSERT INTO " + table + " (v) VALUES " + rowPlaceholders(count));
        if (!insert.ok() || !insert.runRefs(std::span(distinct.data() + first, count)))
            return false;
    }
    if (!transaction.commit())
        return false;
    keepMarkAfterOwnWrites(db, mark, changesBefore);
    return true;
}

} // namespace kelvane
