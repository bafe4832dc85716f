// kelvane::Host for the GUI: message boxes, file dialogs, clipboard, shell, the main window's status bar,
// its progress bar and the scheduling of the customer list's fills.
//
// Every operation may be called from any thread. On the UI thread it runs directly; from a worker it is
// handed to the UI thread: message boxes, file dialogs and shell opens wait for the answer, the rest is
// queued. Status texts and progress from workers are coalesced: the newest value per part is shown at most
// about 20 times per second, and the last one always shows.
//
// A worker must not show a message box or a dialog while it holds the database (a Transaction or
// CustomerDatabase::lock()): the UI thread may itself be waiting for the database. The connection knows
// which thread holds it; debug builds assert on such a call, and the tests' scripted host fails the test.
#pragma once

#include "state/Host.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <array>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QProgressBar;
class QTableView;
class QWidget;
class CustomerListModel;

namespace kelvane {
struct AppState;
struct ListFillResult;
} // namespace kelvane

// The widgets the host writes to; all owned by the window.
struct QtHostView {
    QWidget *dialogParent = nullptr;
    std::array<QLabel *, 2> statusParts{};
    QProgressBar *progress = nullptr;
    CustomerListModel *listModel = nullptr;
    QTableView *list = nullptr;
};

class QtHost : public QObject, public kelvane::Host {
    Q_OBJECT

public:
    QtHost(kelvane::AppState &state, const QtHostView &view, QObject *parent = nullptr);
    ~QtHost() override;

    kelvane::MessageResult message(const std::string &text, int style = kelvane::MessageStyle::Ok,
                                   const std::string &caption = {}) override;
    std::optional<std::filesystem::path> openFileDialog(const kelvane::FileDialogRequest &request) override;
    std::optional<std::filesystem::path> saveFileDialog(const kelvane::FileDialogRequest &request) override;
    void setClipboardText(const std::string &text) override;
    bool openWithShell(const std::string &target) override;
    void setStatusText(int part, const std::string &text) override;
    void setProgress(std::int64_t done, std::int64_t total) override;
    // Runs ListFill on a worker. A request while a fill runs makes one more fill run after it, however many
    // requests came meanwhile; the list shows the rows of the last finished fill.
    void requestListFill() override;
    // EditConflictDialog; going back to the change while the host is closing.
    kelvane::ConflictChoice chooseOnConflict(const std::string &text,
                                             const std::vector<kelvane::ValueComparison> &values) override;

    // The host the fills report to (status texts, "记录集没打开！"); this one unless set.
    void setFillHost(kelvane::Host &host) { fillHost_ = &host; }
    // True while no fill runs or waits and every finished fill is in the list.
    bool isListFillIdle() const;

    // Starts a routine on a worker thread without waiting for it; shutDown() waits for it.
    void startWorker(std::function<void()> routine);

    // From now on shows no more dialogs (their callers get Cancel or nothing), starts no more fills and
    // waits for the running fill and workers. Runs on the UI thread; safe to call more than once.
    void shutDown();

signals:
    // A finished fill's customers and titles are in the list model.
    void listFilled();
    // A status text or the progress has just been shown.
    void statusShown();

private:
    bool onUiThread() const;
    // The window a dialog opens over: the active window of the program, else the main window.
    QWidget *dialogParent() const;
    bool closing() const;
    // Runs `show` on the UI thread, unless the host is closing; a worker waits for it.
    void showOnUiThread(const std::function<void()> &show);
    kelvane::MessageResult showMessage(const QString &text, int style, const QString &caption);
    std::optional<std::filesystem::path> fileDialog(const kelvane::FileDialogRequest &request, bool save);
    std::optional<std::filesystem::path> showFileDialog(const kelvane::FileDialogRequest &request, bool save);
    void showStatus(int part, const QString &text);
    void showProgress(std::int64_t done, std::int64_t total);
    void scheduleFlush();
    void flushPending();
    void runFills();
    // A fill's first rows, its whole list before the check for duplicates, and its result.
    void showFirstRows(std::uint64_t fill, const kelvane::ListFillResult &result);
    void showList(std::uint64_t fill, const kelvane::ListFillResult &result);
    void showFill(std::uint64_t fill, const kelvane::ListFillResult &result);
    void readListPage(std::uint64_t list, int page, std::vector<std::int64_t> ids);
    void readListPages();

    kelvane::AppState &state_;
    QtHostView view_;
    kelvane::Host *fillHost_ = this;

    mutable std::mutex mutex_;
    bool closing_ = false;
    // Newest status texts and progress sent by workers and not shown yet.
    std::array<std::optional<std::string>, 2> pendingStatus_;
    std::optional<std::pair<std::int64_t, std::int64_t>> pendingProgress_;
    bool flushScheduled_ = false;
    bool fillRunning_ = false;
    bool fillPending_ = false;
    int fillsUndelivered_ = 0;
    std::uint64_t fillsStarted_ = 0;
    // The fill whose rows the list shows already (its first rows, or its whole list before its check).
    std::uint64_t fillShown_ = 0;
    // Pages of the list asked for by the view and not read yet; the newest request is read first.
    struct PageRequest {
        std::uint64_t list;
        int page;
        std::vector<std::int64_t> ids;
    };
    std::vector<PageRequest> pageRequests_;
    bool pagesReading_ = false;

    QTimer flushTimer_;
    QElapsedTimer sinceFlush_;
    QThreadPool workers_;
};

// What the shell opens for a target: the URL itself, or a local file.
QUrl urlForTarget(const QString &target);

// "desc|pattern|desc|pattern" as Qt name filters: "desc (pattern)".
QStringList nameFiltersFor(const std::string &filter);
