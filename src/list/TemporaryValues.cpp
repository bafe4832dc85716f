#include "list/TemporaryValues.h"

#include "list/Deduplication.h"
#include "store/CustomerDatabase.h"
#include "store/Statement.h"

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
    Statement insert(db, "INSERT OR IGNORE INTO " + table + " (v) VALUES (?)");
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

} // namespace kelvane
