#include "store/Indexes.h"

#include "store/CustomerDatabase.h"
#include "store/LinkedKeys.h"
#include "store/Statement.h"
#include "store/backend/RegisterTables.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvane {

namespace {

// Rows of the table, from its highest id: exact for a table rows were never deleted from, and read
// without going through the table.
std::int64_t estimatedRows(CustomerDatabase &db, const char *table)
{
    Statement last(db, std::string("SELECT max(id) FROM ") + table);
    return last.step() == Statement::Step::Row ? std::max<std::int64_t>(last.integer(0), 0) : 0;
}

// Every lookup index: those of both tables and those of the keys linked accounts are found by.
const std::vector<LookupIndex> &allIndexes()
{
    static const std::string phone = linkedKeyIndexSql(LinkKind::Phone);
    static const std::string alipay = linkedKeyIndexSql(LinkKind::Alipay);
    static const std::vector<LookupIndex> indexes = [] {
        std::vector<LookupIndex> all(std::begin(kLookupIndexes), std::end(kLookupIndexes));
        all.push_back({linkedKeyIndex(LinkKind::Phone), "main_vexa", phone.c_str()});
        all.push_back({linkedKeyIndex(LinkKind::Alipay), "main_vexa", alipay.c_str()});
        return all;
    }();
    return indexes;
}

struct PlannedIndex {
    const LookupIndex *index;
    std::int64_t work; // the estimated work of building it
};

// Adds up the work of the indexes built and reports the share of the whole done.
class WorkCounter {
public:
    // Reports the start, 0%, at once: an index whose share is a small part of the whole reports 0% again
    // when it ends, which is then left out, as every share that does not rise.
    WorkCounter(std::int64_t total, const std::function<void(int)> &progress)
        : total_(std::max<std::int64_t>(total, 1)), progress_(progress)
    {
        report(0);
    }

    // Starts an index whose share ends at `doneAfter` of the whole.
    void startIndex(std::int64_t doneAfter)
    {
        current_ = done_;
        doneAfter_ = doneAfter;
    }
    void add(std::int64_t work)
    {
        // An index that takes more work than estimated stays just below its end until it is built.
        current_ = std::min(current_ + work, std::max(doneAfter_ - 1, done_));
        report(current_);
    }
    // The index is built, however the estimate went.
    void finishIndex()
    {
        done_ = doneAfter_;
        report(done_);
    }

private:
    void report(std::int64_t work)
    {
        const int percent = static_cast<int>(std::min<std::int64_t>(100, work * 100 / total_));
        if (percent <= reported_)
            return;
        reported_ = percent;
        if (progress_)
            progress_(percent);
    }

    std::int64_t total_;
    const std::function<void(int)> &progress_;
    std::int64_t done_ = 0;
    std::int64_t current_ = 0;
    std::int64_t doneAfter_ = 0;
    int reported_ = -1;
};

} // namespace

bool ensureIndexes(CustomerDatabase &db)
{
    return ensureIndexes(db, {});
}

bool ensureIndexes(CustomerDatabase &db, const std::function<void(int percent)> &progress)
{
    // The whole preparation holds the connection: nothing else would get far meanwhile.
    const auto guard = db.lock();
    DatabaseBackend *backend = db.backend();
    if (!backend)
        return false;
    std::vector<PlannedIndex> planned;
    std::int64_t total = 0;
    for (const LookupIndex &index : allIndexes()) {
        if (backend->indexExists(index.name))
            continue;
        const std::int64_t work = estimatedRows(db, index.table) * backend->indexWorkPerRow(index.create) + 1;
        planned.push_back({&index, work});
        total += work;
    }
    // Where the database can hold the keys once and does not yet: a pass over the table and a build each.
    const std::vector<const RegisterTable *> keys = backend->keysToHoldOnce();
    std::vector<std::int64_t> keyWork;
    for (const RegisterTable *table : keys) {
        keyWork.push_back(2 * estimatedRows(db, table->name) + 1);
        total += keyWork.back();
    }
    bool all = true;
    // Nothing to build reports nothing.
    if (!planned.empty() || !keys.empty()) {
        WorkCounter counter(total, progress);
        std::int64_t doneAfter = 0;
        for (const PlannedIndex &plan : planned) {
            doneAfter += plan.work;
            counter.startIndex(doneAfter);
            all = backend->buildIndex(plan.index->create, [&counter](std::int64_t work) { counter.add(work); }) && all;
            counter.finishIndex();
        }
        for (std::size_t i = 0; i < keys.size(); ++i) {
            doneAfter += keyWork[i];
            counter.startIndex(doneAfter);
            all = backend->holdKeyOnce(*keys[i]) && all;
            counter.finishIndex();
        }
    }
    // Only once its replacement is there: a failed build leaves the old index to do what it can.
    if (all) {
        for (const char *replaced : kReplacedIndexes)
            all = db.execute(std::string("DROP INDEX IF EXISTS ") + replaced) && all;
    }
    return all;
}

bool indexesMissing(CustomerDatabase &db)
{
    const auto guard = db.lock();
    DatabaseBackend *backend = db.backend();
    if (!backend)
        return false;
    for (const LookupIndex &index : allIndexes()) {
        if (!backend->indexExists(index.name))
            return true;
    }
    return !backend->keysToHoldOnce().empty();
}

} // namespace kelvane
