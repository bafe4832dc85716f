#include "import/ItemReportImport.h"

#include "import/ImportCounts.h"
#include "import/ReportCells.h"
#include "import/ReportLoader.h"
#include "import/RowWriter.h"
#include "store/AppState.h"
#include "store/Host.h"
#include "store/Statement.h"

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

class ItemRows : public RowStore {
public:
    ItemRows(CustomerDatabase &db, Host &host, const ReportTable &table)
        : db_(db), host_(host), table_(table), orderNumberColumn_(table.column(kOrderNumberColumn)),
          attributesColumn_(table.column(kAttributesColumn)),
          findOrder_(db, "SELECT spsx, id FROM vexa_com WHERE ddh=? ORDER BY id DESC LIMIT 2"),
          setAttributes_(db, "UPDATE vexa_com SET spsx=? WHERE ddh=?"),
          setAttributesOfId_(db, "UPDATE vexa_com SET spsx=? WHERE id=?")
    {
    }

    std::size_t rowCount() const override { return table_.rowCount(); }

    RowWrite storeRow(std::size_t row) override
    {
        table_.readRow(row, cells_);
        const RowWrite written = storeAttributes();
        host_.setStatusText(kItemStatusPart, FormatImportResult(kItemSubject, counts_, false));
        return written;
    }

    void keepCounts() override { kept_ = counts_; }
    void restoreCounts() override { counts_ = kept_; }

    void failRemaining(std::size_t row) override
    {
        counts_.failed += static_cast<std::int32_t>(table_.rowCount() - row);
        host_.setStatusText(kItemStatusPart, FormatImportResult(kItemSubject, counts_, false));
    }

    const ImportCounts &counts() const { return counts_; }

private:
    struct StoredOrder {
        Lookup found = Lookup::Failed;
        std::string attributes; // of the newest order with the number
        std::int64_t id = 0;
        bool onlyOne = false;
    };

    StoredOrder findOrder(const std::string &orderNumber)
    {
        StoredOrder order;
        if (!findOrder_.bind({orderNumber}))
            return order;
        const Statement::Step first = findOrder_.step();
        if (first == Statement::Step::Done) {
            order.found = Lookup::Missing;
        } else if (first == Statement::Step::Row) {
            order.attributes = findOrder_.text(0);
            order.id = findOrder_.integer(1);
            const Statement::Step second = findOrder_.step();
            order.onlyOne = second == Statement::Step::Done;
            if (second != Statement::Step::Error)
                order.found = Lookup::Found;
        }
        findOrder_.reset();
        return order;
    }

    RowWrite storeAttributes()
    {
        const std::string orderNumber = trimmedCell(ReportTable::cell(cells_, orderNumberColumn_));
        const std::string attributes = cleanedAttributes(ReportTable::cell(cells_, attributesColumn_));
        const StoredOrder order = findOrder(orderNumber);
        if (order.found == Lookup::Failed) {
            ++counts_.failed;
            return failureOf(db_);
        }
        const std::string &stored = order.attributes;
        if (order.found == Lookup::Missing || attributes.empty() || holdsAttributes(stored, attributes)) {
            ++counts_.third;
            return RowWrite::Done;
        }
        const std::string joined = stored.empty() ? attributes : stored + kItemJoin + attributes;
        // Every order with the number gets the text; the usual single order is found by its id, which
        // spares a second search of the order numbers.
        const bool written =
            order.onlyOne ? setAttributesOfId_.run({joined, order.id}) : setAttributes_.run({joined, orderNumber});
        if (written) {
            ++counts_.stored;
            return RowWrite::Done;
        }
        ++counts_.failed;
        return failureOf(db_);
    }

    CustomerDatabase &db_;
    Host &host_;
    const ReportTable &table_;
    int orderNumberColumn_;
    int attributesColumn_;
    Statement findOrder_;
    Statement setAttributes_;
    Statement setAttributesOfId_;
    std::vector<std::string> cells_;
    ImportCounts counts_, kept_;
};

} // namespace

ImportOutcome importItemReport(AppState &state, Host &host, const std::filesystem::path &file,
                               const BatchLimits &limits)
{
    ImportOutcome outcome;
    outcome.result = ImportOutcome::Result::Refused;
    host.setStatusText(kItemHintPart, kItemImportHint);
    const auto table = loadReport(host, file, ImportKind::ItemReport, {kOrderNumberColumn, kAttributesColumn});
    if (!table)
        return outcome;
    ImportRunningState::Hold running(state.importRunning);
    if (!running.held()) {
        refuseWhileImporting(host);
        return outcome;
    }
    ItemRows rows(state.database, host, *table);
    storeRows(state.database, host, rows, limits);

    outcome.result = ImportOutcome::Result::Finished;
    outcome.finalTexts = {FormatImportResult(kItemSubject, rows.counts(), true)};
    outcome.anyFailed = rows.counts().failed > 0;
    host.setStatusText(kItemStatusPart, outcome.finalTexts[0]);
    return outcome;
}

} // namespace kelvane
