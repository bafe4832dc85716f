// The rows of an import that keeps one set of counts and holds its latest write back in memory until the
// rows that share it are all decided (the item rows of one order, the pairs of one phone).
#pragma once

#include "import/ImportCounts.h"
#include "import/RowWriter.h"
#include "import/RunImport.h"
#include "state/Host.h"

namespace kelvane {

class DeferredWriteRows : public ImportRows {
public:
    DeferredWriteRows(Host &host, int statusPart, const ImportSubject &subject)
        : host_(host), statusPart_(statusPart), subject_(subject)
    {
    }

    RowWrite finishBatch() final
    {
        const RowWrite written = writeDeferred();
        dropDeferred();
        if (written != RowWrite::Done)
            showRunning(); // the rows counted for the write are now counted as failed
        return written;
    }

    // A batch starts, or was rolled back, with nothing held back.
    void keepCounts() final
    {
        kept_ = counts_;
        dropDeferred();
    }

    void restoreCounts() final
    {
        counts_ = kept_;
        dropDeferred();
    }

    void failRemaining(std::size_t row) final
    {
        counts_.failed += static_cast<std::int32_t>(rowCount() - row);
        showRunning();
    }

    const ImportCounts &counts() const { return counts_; }
    bool anyFailed() const final { return counts_.failed > 0; }
    void showRunning() { host_.setStatusText(statusPart_, FormatImportResult(subject_, counts_, false)); }

protected:
    // Writes what is held back; when that fails, the rows counted as stored for it move to the failed count.
    virtual RowWrite writeDeferred() = 0;
    virtual void dropDeferred() = 0;

    ImportCounts counts_;

private:
    Host &host_;
    int statusPart_;
    ImportSubject subject_;
    ImportCounts kept_;
};

} // namespace kelvane
