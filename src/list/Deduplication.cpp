#include "list/Deduplication.h"

#include "store/CustomerDatabase.h"
#include "store/DataVersion.h"
#include "store/Statement.h"

#include <optional>
#include <string>

namespace kelvane {

namespace {

struct KeyRule {
    const char *table;
    const char *key;
    const char *written; // temporary table of the keys this connection stored since the last check
    const char *remove;  // deletes all but the newest row of each key
};

constexpr KeyRule kRules[] = {
    {"main_vexa", "ww", "dedup_written_accounts",
     "DELETE FROM main_vexa WHERE id NOT IN(SELECT MAX(id) FROM main_vexa GROUP BY ww)"},
    {"vexa_com", "ddh", "dedup_written_order_numbers",
     "DELETE FROM vexa_com WHERE id NOT IN(SELECT MAX(id) FROM vexa_com GROUP BY ddh)"},
};

enum class CheckResult { NoDuplicates, Duplicates, Failed, Stopped };

// The triggers live with the connection: rows other programs write are not recorded (data_version
// tells about those), and the file itself stays as any SQLite program knows it.
bool recordWrittenKeys(CustomerDatabase &db)
{
    for (const KeyRule &rule : kRules) {
        const std::string table = rule.table, key = rule.key, written = rule.written;
        const std::string record = " BEGIN INSERT INTO " + written + " VALUES (NEW." + key + "); END";
        if (!db.execute("CREATE TEMP TABLE IF NOT EXISTS " + written + " (k)") ||
            !db.execute("CREATE TEMP TRIGGER IF NOT EXISTS " + written + "_added AFTER INSERT ON main." + table +
                        record) ||
            !db.execute("CREATE TEMP TRIGGER IF NOT EXISTS " + written + "_changed AFTER UPDATE OF " + key +
                        " ON main." + table + record))
            return false;
    }
    return true;
}

bool forgetWrittenKeys(CustomerDatabase &db)
{
    for (const KeyRule &rule : kRules) {
        if (!db.execute(std::string("DELETE FROM temp.") + rule.written))
            return false;
    }
    return true;
}

// Looks at every key of the table, in key order on either database. Besides the keys that repeat, every
// group whose highest row id is a multiple of 65,536 comes out as a row: between those rows, every few
// hundredths of a second, other threads get the connection, and the check stops when `giveWay` says so.
CheckResult checkWholeTable(CustomerDatabase &db, const KeyRule &rule, const std::function<bool()> &giveWay)
{
    Statement groups(db, std::string("SELECT count(*) > 1 FROM ") + rule.table + " GROUP BY " + rule.key +
                             " HAVING count(*) > 1 OR max(id) % 65536 = 0 ORDER BY " + rule.key);
    Statement::Step step = groups.step();
    for (; step == Statement::Step::Row; step = groups.step()) {
        if (groups.integer(0) != 0)
            return CheckResult::Duplicates;
        if (giveWay && giveWay())
            return CheckResult::Stopped;
    }
    return step == Statement::Step::Done ? CheckResult::NoDuplicates : CheckResult::Failed;
}

CheckResult checkWrittenKeys(CustomerDatabase &db, const KeyRule &rule)
{
    const std::string table = rule.table, key = rule.key;
    Statement check(db, std::string("SELECT 1 FROM temp.") + rule.written +
                            " w WHERE (SELECT count(*) FROM (SELECT 1 FROM " + table + " WHERE " + key +
                            " IS w.k LIMIT 2)) > 1 LIMIT 1");
    switch (check.step()) {
    case Statement::Step::Done:
        return CheckResult::NoDuplicates;
    case Statement::Step::Row:
        return CheckResult::Duplicates;
    default:
        return CheckResult::Failed;
    }
}

// False when the delete could not run (the database locked or damaged).
bool removeDuplicates(CustomerDatabase &db, const KeyRule &rule, bool &removed)
{
    const auto guard = db.lock();
    const std::int64_t before = db.totalChanges();
    if (!db.execute(rule.remove))
        return false;
    removed = removed || db.totalChanges() != before;
    return true;
}

template <typename Check> bool checkEveryRule(CustomerDatabase &db, Check check, bool &removed)
{
    for (const KeyRule &rule : kRules) {
        const CheckResult found = check(db, rule);
        // A database that cannot be read now (locked, damaged) would fail the deletes as well.
        if (found == CheckResult::Failed || found == CheckResult::Stopped)
            return false;
        if (found == CheckResult::Duplicates && !removeDuplicates(db, rule, removed))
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

bool wholeCheckDue(CustomerDatabase &db, const DeduplicationMark &mark)
{
    const auto guard = db.lock();
    // Where the database itself holds each key once, there is never a second row to look for.
    if (db.keysHeldOnce())
        return false;
    if (!mark.valid || !db.has(Capability::OthersCommitsKnownAtOnce) || mark.connection != db.connectionNumber())
        return true;
    const auto version = dataVersion(db);
    return !version || *version != mark.dataVersion;
}

bool removeDuplicateRows(CustomerDatabase &db, DeduplicationMark &mark, const std::function<bool()> &giveWay)
{
    bool removed = false;
    if (db.keysHeldOnce())
        return removed;
    if (!wholeCheckDue(db, mark)) {
        // No other thread's write may land between the check of the keys and forgetting them.
        const auto guard = db.lock();
        if (checkEveryRule(db, checkWrittenKeys, removed) && forgetWrittenKeys(db)) {
            mark.totalChanges = db.totalChanges();
            return removed;
        }
        mark = {};
        return removed;
    }
    DeduplicationMark next;
    {
        // Keys written from here on are recorded for the next check, whatever this one reads of them.
        const auto guard = db.lock();
        // Where other programs' commits are not known at once (a server, where other agents' rows arrive at
        // any moment and nothing says so) no check can rely on the keys written: the mark stays cleared and
        // each check reads the whole tables.
        const auto version =
            db.has(Capability::OthersCommitsKnownAtOnce) ? dataVersion(db) : std::optional<std::int64_t>();
        if (version) {
            if (!recordWrittenKeys(db) || !forgetWrittenKeys(db)) {
                mark = {};
                return false;
            }
            next = {true, db.connectionNumber(), 0, *version};
        }
    }
    mark = {};
    const auto checkTable = [&giveWay](CustomerDatabase &db, const KeyRule &rule) {
        return checkWholeTable(db, rule, giveWay);
    };
    if (!checkEveryRule(db, checkTable, removed) || !next.valid)
        return removed;
    next.totalChanges = db.totalChanges();
    mark = next;
    return removed;
}

void keepMarkAfterOwnWrites(CustomerDatabase &db, DeduplicationMark &mark, std::int64_t changesBefore)
{
    if (mark.valid && mark.totalChanges == changesBefore)
        mark.totalChanges = db.totalChanges();
}

} // namespace kelvane
