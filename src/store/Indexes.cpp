#include "store/Indexes.h"

#include "store/CustomerDatabase.h"
#include "store/Statement.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvane {

namespace {

struct IndexDefinition {
    const char *name;
    const char *table;
    const char *create;
};

constexpr IndexDefinition kIndexes[] = {
    {"idx_main_vexa_ww", "main_vexa", "CREATE INDEX IF NOT EXISTS idx_main_vexa_ww ON main_vexa (ww)"},
    {"idx_main_vexa_tel", "main_vexa", "CREATE INDEX IF NOT EXISTS idx_main_vexa_tel ON main_vexa (tel)"},
    {"idx_vexa_com_ddh", "vexa_com", "CREATE INDEX IF NOT EXISTS idx_vexa_com_ddh ON vexa_com (ddh)"},
    // The trade time beside the account: a customer's orders come newest first straight from the index,
    // and the newest one of each customer is one look-up.
    {"idx_vexa_com_ww_addtime", "vexa_com",
     "CREATE INDEX IF NOT EXISTS idx_vexa_com_ww_addtime ON vexa_com (ww, addtime)"},
};

// Made by earlier versions; an index above does their work.
constexpr const char *kReplacedIndexes[] = {"idx_vexa_com_ww"};

// The progress callback runs after this many steps of SQLite's program.
constexpr int kStepsPerCall = 10000;

// A row when the index named by the one value exists.
const char *findIndexQuery(CustomerDatabase &db)
{
    return db.server() ? "SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND indexname = ?"
                       : "SELECT 1 FROM sqlite_master WHERE type='index' AND name=?";
}

bool indexExists(CustomerDatabase &db, const char *name)
{
    Statement find(db, findIndexQuery(db));
    return find.hasRow({std::string(name)});
}

// Rows of the table, from its highest id: exact for a table rows were never deleted from, and read
// without going through the table.
std::int64_t estimatedRows(CustomerDatabase &db, const char *table)
{
    Statement last(db, std::string("SELECT max(id) FROM ") + table);
    return last.step() == Statement::Step::Row ? std::max<std::int64_t>(last.integer(0), 0) : 0;
}

// The steps SQLite's program for the statement takes per row: the instructions inside its loops, each
// loop closed by an instruction that jumps back to the loop's start.
std::int64_t stepsPerRow(CustomerDatabase &db, const char *sql)
{
    // The server's plan counts no steps, and it reports none while it builds: each row counts one.
    if (db.server())
        return 1;
    Statement program(db, std::string("EXPLAIN ") + sql);
    std::int64_t steps = 0;
    while (program.step() == Statement::Step::Row) {
        const std::string opcode = program.text(1);
        const std::int64_t address = program.integer(0);
        const std::int64_t target = program.integer(3);
        if ((opcode == "Next" || opcode == "SorterNext" || opcode == "Prev") && target <= address)
            steps += address - target + 1;
    }
    return std::max<std::int64_t>(steps, 1);
}

struct PlannedIndex {
    const IndexDefinition *index;
    std::int64_t steps; // the estimated steps of building it
};

// Counts the steps of the statements run while it lives and reports the share of the whole work done.
class StepCounter {
public:
    StepCounter(CustomerDatabase &db, std::int64_t total, const std::function<void(int)> &progress)
        : db_(db), total_(std::max<std::int64_t>(total, 1)), progress_(progress)
    {
    }
    ~StepCounter() { watch(false); }
    StepCounter(const StepCounter &) = delete;
    StepCounter &operator=(const StepCounter &) = delete;

    // Starts an index whose share ends at `doneAfter` steps of the whole.
    void startIndex(std::int64_t doneAfter)
    {
        current_ = done_;
        doneAfter_ = doneAfter;
        watch(true);
    }
    // The index is built, however the estimate went.
    void finishIndex()
    {
        watch(false);
        done_ = doneAfter_;
        report(done_);
    }

private:
    static int onSteps(void *counter)
    {
        auto &self = *static_cast<StepCounter *>(counter);
        // An index that takes more steps than estimated stays just below its end until it is built.
        self.current_ = std::min(self.current_ + kStepsPerCall, std::max(self.doneAfter_ - 1, self.done_));
        self.report(self.current_);
        return 0;
    }

    void watch(bool on)
    {
        const auto guard = db_.lock();
        if (db_.handle())
            sqlite3_progress_handler(db_.handle(), on ? kStepsPerCall : 0, on ? onSteps : nullptr, this);
    }

    void report(std::int64_t steps)
    {
        const int percent = static_cast<int>(std::min<std::int64_t>(100, steps * 100 / total_));
        if (percent <= reported_)
            return;
        reported_ = percent;
        if (progress_)
            progress_(percent);
    }

    CustomerDatabase &db_;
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
    std::vector<PlannedIndex> planned;
    std::int64_t total = 0;
    for (const IndexDefinition &index : kIndexes) {
        if (indexExists(db, index.name))
            continue;
        const std::int64_t steps = estimatedRows(db, index.table) * stepsPerRow(db, index.create) + 1;
        planned.push_back({&index, steps});
        total += steps;
    }
    bool all = true;
    {
        StepCounter counter(db, total, progress);
        std::int64_t doneAfter = 0;
        for (const PlannedIndex &plan : planned) {
            doneAfter += plan.steps;
            counter.startIndex(doneAfter);
            all = db.execute(plan.index->create) && all;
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
    Statement find(db, findIndexQuery(db));
    if (!find.ok())
        return false;
    for (const IndexDefinition &index : kIndexes) {
        if (!find.hasRow({std::string(index.name)}))
            return true;
    }
    return false;
}

} // namespace kelvane
