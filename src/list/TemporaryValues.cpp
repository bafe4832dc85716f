/*
 * Fills a temporary table with distinct texts inside one transaction, then passes the change count
 * from before the writes to keepMarkAfterOwnWrites, so that they do not count as changed customer
 * data. Any failed step gives false and leaves the mark untouched.
 */
#include "list/TemporaryValues.h"

#include "list/Deduplication.h"
#include "store/CustomerDatabase.h"
#include "store/Statement.h"

#include <string_view>
#include <unordered_set>

namespace kelvane {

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
    Statement insert(db, "INSERT INTO " + table + " (v) VALUES (?)");
    if (!insert.ok())
        return false;
    // Each value once: the key refuses a repeated one.
    std::unordered_set<std::string_view> stored;
    // The set holds views into `values`, which outlives it, so no text is copied. A repeated value
    // skips the insert; running it would break the primary key and end the whole call with false.
    for (const auto &value : values) {
        if (stored.insert(value).second && !insert.run({value}))
            return false;
    }
    if (!transaction.commit())
        return false;
    keepMarkAfterOwnWrites(db, mark, changesBefore);
    return true;
}

} // namespace kelvane
