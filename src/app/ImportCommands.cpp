#include "app/ImportCommands.h"

#include "app/MainWindow.h"
#include "customers/ImportSnapshots.h"
#include "import/BlacklistAlert.h"
#include "import/RunImport.h"
#include "state/Host.h"

#include <QCloseEvent>
#include <QObject>

#include <atomic>
#include <memory>

namespace {

using kelvane::ImportKind;

// Closing the window while an import works would make the user wait for all of it with a window that no
// longer answers; refusing says why and lets the import finish.
class ImportCloseGuard : public QObject {
public:
    explicit ImportCloseGuard(MainWindow &window) : QObject(&window), window_(window)
    {
        window.installEventFilter(this);
    }

    // Imports started and not yet ended; shared with the workers, which may end after this object.
    std::shared_ptr<std::atomic<int>> running() const { return running_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &window_ || event->type() != QEvent::Close || running_->load() == 0)
            return false;
        window_.host().notice(kelvane::kImportBusyMessage);
        event->ignore();
        return true;
    }

private:
    MainWindow &window_;
    std::shared_ptr<std::atomic<int>> running_ = std::make_shared<std::atomic<int>>(0);
};

// The menu command returns at once; the dialog, reading and storing all run on the worker.
void startImport(MainWindow &window, const std::shared_ptr<std::atomic<int>> &running, ImportKind kind)
{
    ++*running;
    kelvane::AppState &state = window.state();
    kelvane::Host &host = window.host();
    window.startWorker([&state, &host, running, kind] {
        const kelvane::ImportOutcome outcome = kelvane::runImport(state, host, kind);
        kelvane::offerBlacklistedBuyers(state, host, outcome.blacklisted);
        --*running;
    });
}

} // namespace

void connectImportCommands(MainWindow &window)
{
    auto *guard = new ImportCloseGuard(window);
    const auto running = guard->running();
    const std::pair<const char *, ImportKind> items[] = {
        {"导入订单报表", ImportKind::OrderReport},
        {"导入宝贝报表", ImportKind::ItemReport},
        {"导入QQ号", ImportKind::QqList},
        {"导入客户表", ImportKind::CustomerTable},
    };
    for (const auto &[text, kind] : items) {
        window.setMenuCommand(QString::fromUtf8(text),
                              [&window, running, kind = kind] { startImport(window, running, kind); });
    }
    // The copy of a large database takes a moment: off the UI thread, like the imports.
    window.setMenuCommand(QString::fromUtf8(kelvane::kUndoImportItem), [&window, running] {
        if (window.refuseWhileImporting())
            return;
        ++*running;
        kelvane::AppState &state = window.state();
        kelvane::Host &host = window.host();
        window.startWorker([&state, &host, running] {
            kelvane::undoLastImport(state, host);
            --*running;
        });
    });
}
