#include "import/ItemReportImport.h"

#include "import/DeferredWriteRows.h"
#include "import/ImportCounts.h"
#include "import/ReportLoader.h"
#include "import/RowWriter.h"
#include "import/RunImport.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "store/ImportLock.h"
#include "store/Statement.h"
#include "text/ReportCells.h"
#include "text/TextTrim.h"

namespace kelvane {

namespace {

constexpr const char *kOrderNumberColumn = "订单编号";
constexpr const char *kAttributesColumn = "商品属性";

// True when `attributes` is one of the joined entries of `stored`.
bool holdsAttributes(std::string_view stored, std::string_view attributes)
{
    const std::string_view join = kItemJoin;
    for (std::size_t at = stored.find(attributes); at != std::string_view::npos; at = stored.find(attributes, at + 1)) {
        const bool startsEntry = at == 0 || stored.substr(0, at).ends_with(join);
        const std::size_t end = at + attributes.size();
        const bool endsEntry = end == stored.size() || stored.substr(end).starts_with(join);
        if (startsEntry && endsEntry)
            return true;
    }
    return false;
}

// The item rows of one order usually follow each other. Their texts are joined in memory and the order is
// written once, when the next order starts or the batch ends, instead of once per row. The joined text of
// this file replaces what an earlier import stored, so that a corrected report corrects the order.
class ItemRows : public DeferredWriteRows {
public:
    ItemRows(CustomerDatabase &db, Host &host, const ReportTable &table)
        : DeferredWriteRows(host, kItemStatusPart, kItemSubject), db_(db), table_(table),
          orderNumberColumn_(table.column(kOrderNumberColumn)), attributesColumn_(table.column(kAttributesColumn)),
          findOrder_(db, "SELECT spsx, id FROM vexa_com WHERE ddh=? ORDER BY id DESC LIMIT 2"),
          setAttributes_(db, "UPDATE vexa_com SET spsx=? WHERE ddh=?"),
          setAttributesOfId_(db, "UPDATE vexa_com SET spsx=? WHERE id=?")
    {
    }

    std::size_t rowCount() const override { return table_.rowCount(); }

    std::vector<std::string> finalTexts() const override { return {FormatImportResult(kItemSubject, counts_, true)}; }
    void showFinalTexts(Host &host, const std::vector<std::string> &texts) const override
    {
        host.setStatusText(kItemStatusPart, texts[0]);
    }
    // The item report adds no customer: the list stays as it is.
    bool refillsList() const override { return false; }

    RowWrite storeRow(std::size_t row) override
    {
        table_.readRow(row, cells_);
        if (!table_.isWhole(cells_)) {
            // A damaged row's cells may be shifted: its text is not put on any order.
            ++counts_.failed;
            showRunning();
            return RowWrite::Done;
        }
        const RowWrite written = storeAttributes();
        showRunning();
        return written;
    }

private:
    // An order being given the attributes of its rows.
    struct PendingOrder {
        bool found = false;
        std::string orderNumber;
        std::string stored;     // what the order holds now
        std::string attributes; // the rows of this file joined so far
        std::int64_t id = 0;    // of the newest order with the number
        bool onlyOne = false;
        std::int32_t rowsJoined = 0;
    };

    // Looks the order up; Failed when the database could not answer.
    Lookup findOrder(const std::string &orderNumber, PendingOrder &order)
    {
        order = {};
        order.orderNumber = orderNumber;
        if (!findOrder_.bind({orderNumber}))
            return Lookup::Failed;
        Lookup result = Lookup::Failed;
        const Statement::Step first = findOrder_.step();
        if (first == Statement::Step::Done) {
            result = Lookup::Missing;
        } else if (first == Statement::Step::Row) {
            order.stored = findOrder_.text(0);
            order.id = findOrder_.integer(1);
            const Statement::Step second = findOrder_.step();
            order.onlyOne = second == Statement::Step::Done;
            if (second != Statement::Step::Error)
                result = Lookup::Found;
        }
        findOrder_.reset();
        order.found = result == Lookup::Found;
        return result;
    }

    // Writes the joined text of the pending order. Every order with the number gets it; the usual single
    // order is found by its id, which spares a second search of the order numbers. When the write fails,
    // the rows counted as stored for it are counted as failed.
    RowWrite writeDeferred() override
    {
        if (pending_.attributes.empty() || pending_.attributes == pending_.stored)
            return RowWrite::Done;
        const RowWrite written = writeAlone(db_, [&] {
            return pending_.onlyOne ? setAttributesOfId_.run({pending_.attributes, pending_.id})
                                    : setAttributes_.run({pending_.attributes, pending_.orderNumber});
        });
        if (written == RowWrite::Done)
            return written;
        counts_.stored -= pending_.rowsJoined;
        counts_.failed += pending_.rowsJoined;
        pending_.rowsJoined = 0;
        return written;
    }

    RowWrite storeAttributes()
    {
        const std::string orderNumber = std::string(trimView(ReportTable::cell(cells_, orderNumberColumn_)));
        const std::string attributes = cleanedAttributes(ReportTable::cell(cells_, attributesColumn_));
        if (!pending_.found || pending_.orderNumber != orderNumber) {
            const RowWrite previous = writeDeferred();
            if (previous == RowWrite::DatabaseFailed) {
                pending_ = {};
                ++counts_.failed;
                return previous;
            }
            if (findOrder(orderNumber, pending_) == Lookup::Failed) {
                ++counts_.failed;
                return failureOf(db_);
            }
            if (previous != RowWrite::Done) {
                // The previous order failed on its own; this row still counts as the rules say.
                joinRow(attributes);
                return previous;
            }
        }
        joinRow(attributes);
        return RowWrite::Done;
    }

    // A row whose text the order already holds, from this file or an earlier one, is a repeat; it still
    // belongs to the text that replaces the stored one.
    void joinRow(const std::string &attributes)
    {
        if (!pending_.found || attributes.empty() || holdsAttributes(pending_.attributes, attributes)) {
            ++counts_.third;
            return;
        }
        pending_.attributes = pending_.attributes.empty() ? attributes : pending_.attributes + kItemJoin + attributes;
        if (holdsAttributes(pending_.stored, attributes)) {
            ++counts_.third;
            return;
        }
        ++pending_.rowsJoined;
        ++counts_.stored;
    }

    void dropDeferred() override { pending_ = {}; }

    CustomerDatabase &db_;
    const ReportTable &table_;
    int orderNumberColumn_;
    int attributesColumn_;
    Statement findOrder_;
    Statement setAttributes_;
    Statement setAttributesOfId_;
    std::vector<std::string> cells_;
    PendingOrder pending_;
};

} // namespace

ImportOutcome importItemReport(AppState &state, Host &host, const std::filesystem::path &file,
                               const BatchLimits &limits)
{
    host.setStatusText(kItemHintPart, kItemImportHint);
    // The hint is about this file: it goes when the import ends, however it ends, rather than stand beside
    // the next command's result.
    struct HintShown {
        Host &host;
        ~HintShown() { host.setStatusText(kItemHintPart, ""); }
    } hint{host};
    const auto table = loadReport(host, file, ImportKind::ItemReport, {kOrderNumberColumn, kAttributesColumn});
    if (!table)
        return {ImportOutcome::Result::Refused, {}, false};
    return storeImport(state, host, ImportKind::ItemReport, file, limits,
                       [&] { return std::make_unique<ItemRows>(state.database, host, *table); });
}

} // namespace kelvane
