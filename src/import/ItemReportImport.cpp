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
          findOrder_(db, "SELECT spsx FROM vexa_com WHERE ddh=? ORDER BY id DESC LIMIT 1"),
          setAttributes_(db, "UPDATE vexa_com SET spsx=? WHERE ddh=?")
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
    RowWrite storeAttributes()
    {
        const std::string orderNumber = trimmedCell(ReportTable::cell(cells_, orderNumberColumn_));
        const std::string attributes = cleanedAttributes(ReportTable::cell(cells_, attributesColumn_));
        std::string stored;
        const Lookup found = lookUp(findOrder_, {orderNumber}, &stored);
        if (found == Lookup::Failed) {
            ++counts_.failed;
            return failureOf(db_);
        }
        if (found == Lookup::Missing || attributes.empty() || holdsAttributes(stored, attributes)) {
            ++counts_.third;
            return RowWrite::Done;
        }
        const std::string joined = stored.empty() ? attributes : stored + kItemJoin + attributes;
        if (setAttributes_.run({joined, orderNumber})) {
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
