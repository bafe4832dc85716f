#include "list/Deduplication.h"

#include "store/CustomerDatabase.h"
#include "store/Statement.h"

#include <optional>

namespace kelvane {

namespace {

struct DuplicateRule {
    const char *check;  // a row when some key occurs twice
    const char *remove; // deletes all but the newest row of each key
};

// The check walks the key's index and stops at the first repeated key, so a table without
// duplicates is read once instead of being rebuilt by the delete.
constexpr DuplicateRule kRules[] = {
    {"SELECT 1 FROM main_vexa GROUP BY ww HAVING count(*) > 1 LIMIT 1",
     "DELETE FROM main_vexa WHERE id NOT IN(SELECT MAX(id) FROM main_vexa GROUP BY ww)"},
    {"SELECT 1 FROM vexa_com GROUP BY ddh HAVING count(*) > 1 LIMIT 1",
     "DELETE FROM vexa_com WHERE id NOT IN(SELECT MAX(id) FROM vexa_com GROUP BY ddh)"},
};

enum class CheckResult { NoDuplicates, Duplicates, Failed };

CheckResult checkDuplicates(CustomerDatabase &db, const char *check)
{
    Statement statement(db, check);
    switch (statement.step()) {
    case Statement::Step::Done:
        return CheckResult::NoDuplicates;
    case Statement::Step::Row:
        return CheckResult::Duplicates;
    default:
        return CheckResult::Failed;
    }
}

// The connection's current look; nothing when it cannot be read.
std::optional<DeduplicationMark> currentMark(CustomerDatabase &db)
{
    if (!db.isOpen())
        return std::nullopt;
    Statement version(db, "PRAGMA data_version");
    if (version.step() != Statement::Step::Row)
        return std::nullopt;
    return DeduplicationMark{true, db.connectionNumber(), db.totalChanges(), version.integer(0)};
}

// False when a check or a delete could not run (the database locked or damaged): the duplicates may
// still be there.
bool runRules(CustomerDatabase &db)
{
    for (const auto &rule : kRules) {
        const CheckResult found = checkDuplicates(db, rule.check);
        // A database that cannot be read now (locked, damaged) would fail the deletes as well;
        // stopping here spares the fill their waits.
        if (found == CheckResult::Failed)
            return false;
        if (found == CheckResult::Duplicates && !db.execute(rule.remove))
            return false;
    }
    return true;
}

} // namespace

bool sameMark(const DeduplicationMark &a, const DeduplicationMark &b)
{
    return a.valid && b.valid && a.connection == b.connection && a.totalChanges == b.totalChanges &&
           a.dataVersion == b.dataVersion;
}

void removeDuplicateRows(CustomerDatabase &db, DeduplicationMark &mark)
{
    // No other thread's statement may land between the de-duplication and taking the mark.
    const auto guard = db.lock();
    const auto now = currentMark(db);
    if (now && sameMark(mark, *now))
        return;
    mark = {};
    if (!runRules(db))
        return;
    if (const auto after = currentMark(db))
        mark = *after;
}

void keepMarkAfterOwnWrites(CustomerDatabase &db, DeduplicationMark &mark, std::int64_t changesBefore)
{
    if (mark.valid && mark.totalChanges == changesBefore)
        mark.totalChanges = db.totalChanges();
}

} // namespace kelvane
