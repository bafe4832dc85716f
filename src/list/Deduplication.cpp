#include "list/Deduplication.h"

#include "store/CustomerDatabase.h"
#include "store/Statement.h"

namespace kelvane {

namespace {

struct DuplicateRule {
    const char* check;  // a row when some key occurs twice
    const char* remove; // deletes all but the newest row of each key
};

// The check walks the key's index and stops at the first repeated key, so a table without
// duplicates is read once instead of being rebuilt by the delete.
constexpr DuplicateRule kRules[] = {
    {"SELECT 1 FROM main_vexa GROUP BY ww HAVING count(*) > 1 LIMIT 1",
     "DELETE FROM main_vexa WHERE rowid NOT IN(SELECT MAX(rowid) rowid FROM main_vexa GROUP BY ww)"},
    {"SELECT 1 FROM vexa_com GROUP BY ddh HAVING count(*) > 1 LIMIT 1",
     "DELETE FROM vexa_com WHERE rowid NOT IN(SELECT MAX(rowid) rowid FROM vexa_com GROUP BY ddh)"},
};

enum class CheckResult { NoDuplicates, Duplicates, Failed };

CheckResult checkDuplicates(CustomerDatabase& db, const char* check)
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

} // namespace

void removeDuplicateRows(CustomerDatabase& db)
{
    for (const auto& rule : kRules) {
        const CheckResult found = checkDuplicates(db, rule.check);
        // A database that cannot be read now (locked, damaged) would fail the deletes as well;
        // stopping here spares the fill their waits.
        if (found == CheckResult::Failed)
            return;
        if (found == CheckResult::Duplicates)
            db.execute(rule.remove);
    }
}

} // namespace kelvane
