#include "import/QqListImport.h"

#include "import/ImportCounts.h"
#include "import/ImportFile.h"
#include "import/QqList.h"
#include "import/RowWriter.h"
#include "store/AppState.h"
#include "store/Host.h"
#include "store/Statement.h"

namespace kelvane {

namespace {

class QqRows : public RowStore {
public:
    QqRows(CustomerDatabase &db, Host &host, const QqList &list)
        : db_(db), host_(host), list_(list),
          setQq_(db, "UPDATE main_vexa SET qq=?2 WHERE tel=?1 AND (qq IS NULL OR qq<>?2)")
    {
    }

    std::size_t rowCount() const override { return list_.pairCount(); }

    RowWrite storeRow(std::size_t row) override
    {
        const RowWrite written = storePair(list_.pair(row));
        showRunning();
        return written;
    }

    void keepCounts() override { kept_ = counts_; }
    void restoreCounts() override { counts_ = kept_; }

    void failRemaining(std::size_t row) override
    {
        counts_.failed += static_cast<std::int32_t>(list_.pairCount() - row);
        showRunning();
    }

    void showRunning() { host_.setStatusText(kQqStatusPart, FormatImportResult(kQqSubject, counts_, false)); }
    const ImportCounts &counts() const { return counts_; }

private:
    RowWrite storePair(const QqPair &pair)
    {
        // An empty phone would otherwise reach every customer stored without one.
        if (pair.phone.empty() || pair.qq.empty()) {
            ++counts_.third;
            return RowWrite::Done;
        }
        if (setQq_.run({pair.phone, pair.qq})) {
            if (db_.changes() > 0)
                ++counts_.stored;
            else
                ++counts_.third;
            return RowWrite::Done;
        }
        ++counts_.failed;
        return failureOf(db_);
    }

    CustomerDatabase &db_;
    Host &host_;
    const QqList &list_;
    Statement setQq_;
    ImportCounts counts_, kept_;
};

} // namespace

ImportOutcome importQqList(AppState &state, Host &host, const std::filesystem::path &file, const BatchLimits &limits)
{
    ImportOutcome outcome;
    outcome.result = ImportOutcome::Result::Refused;
    std::optional<ImportText> text = ReadImportTextAsUtf8(file, ImportKind::QqList);
    if (!text) {
        host.notice(kUnreadableFileMessage);
        return outcome;
    }
    const QqList list(std::move(text->utf8));
    text.reset();
    ImportRunningState::Hold running(state.importRunning);
    if (!running.held()) {
        host.notice(kImportBusyMessage);
        return outcome;
    }
    QqRows rows(state.database, host, list);
    storeRows(state.database, host, rows, limits);
    rows.showRunning();

    outcome.result = ImportOutcome::Result::Finished;
    outcome.finalTexts = {FormatImportResult(kQqSubject, rows.counts(), false)};
    outcome.anyFailed = rows.counts().failed > 0;
    host.requestListFill();
    return outcome;
}

} // namespace kelvane
