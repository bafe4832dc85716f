/*
 * Lets code on worker threads use the widgets, dialogs, clipboard and desktop, which are touched
 * on the UI thread alone. Calls that need an answer block the worker through showOnUiThread, while
 * status texts and progress wait under mutex_ for a timed flush that shows just the newest values.
 * List fills and page reads each run as one loop on the thread pool and post their results to the
 * list model as queued calls. The flags for running, pending and closing share that same mutex, so
 * that a request either joins a running loop or starts a new one. shutDown sets the closing flag
 * first and then serves events until the pool is empty.
 */
#include "app/QtHost.h"

#include "app/CustomerListModel.h"
#include "app/DesktopOpener.h"
#include "app/EditConflictDialog.h"
#include "app/FileListTexts.h"
#include "app/ListPlace.h"
#include "list/ListFill.h"
#include "state/AppState.h"
#include "store/CustomerDatabase.h"
#include "store/disk/FileIo.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QThread>
#include <QTreeView>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

using kelvane::MessageResult;
namespace MessageStyle = kelvane::MessageStyle;

// Status texts from workers show at most this often.
constexpr int kFlushIntervalMs = 50;

// The file dialogs: wide enough for a report's long name, its size, type and time.
constexpr QSize kFileDialogSize(900, 560);
// The widths add up to 780, which leaves 120 of the dialog's 900 for what stands beside the list.
constexpr std::array<int, 4> kFileDialogColumns = {400, 90, 150, 140};

// The mask drops the icon and flag bits, so a style that combines several groups still matches one
// case here. The result must offer the buttons that resultFor translates back.
QMessageBox::StandardButtons buttonsFor(int style)
{
    switch (style & MessageStyle::ButtonMask) {
    case MessageStyle::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageStyle::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MessageStyle::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageStyle::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageStyle::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon iconFor(int style)
{
    switch (style & MessageStyle::IconMask) {
    case MessageStyle::IconError:
        return QMessageBox::Critical;
    case MessageStyle::IconQuestion:
        return QMessageBox::Question;
    case MessageStyle::IconWarning:
        return QMessageBox::Warning;
    case MessageStyle::IconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

MessageResult resultFor(int button)
{
    switch (button) {
    case QMessageBox::Cancel:
        return MessageResult::Cancel;
    case QMessageBox::Abort:
        return MessageResult::Abort;
    case QMessageBox::Retry:
        return MessageResult::Retry;
    case QMessageBox::Ignore:
        return MessageResult::Ignore;
    case QMessageBox::Yes:
        return MessageResult::Yes;
    case QMessageBox::No:
        return MessageResult::No;
    default:
        return MessageResult::Ok;
    }
}

// What a box answers when it cannot be shown: the most cautious of its buttons.
MessageResult unshownResult(int style)
{
    // The default covers the styles with a Cancel button: OkCancel, YesNoCancel and RetryCancel.
    switch (style & MessageStyle::ButtonMask) {
    case MessageStyle::Ok:
        return MessageResult::Ok;
    case MessageStyle::YesNo:
        return MessageResult::No;
    case MessageStyle::AbortRetryIgnore:
        return MessageResult::Abort;
    default:
        return MessageResult::Cancel;
    }
}

// A text with bold marks as the rich text a box shows: everything else stays as written, line breaks too.
QString richTextOfBoldMarks(const QString &text)
{
    // Escaping comes first, so markup in the text turns into plain characters and only the exact
    // bold marks are turned back below. A mark that was already written in escaped form has its
    // ampersands escaped again and therefore stays as written.
    QString rich = text.toHtmlEscaped();
    rich.replace(QStringLiteral("&lt;b&gt;"), QStringLiteral("<b>"))
        .replace(QStringLiteral("&lt;/b&gt;"), QStringLiteral("</b>"));
    // The two-character line end is replaced before the single one; the other way round, a
    // carriage return would be left in front of each break.
    rich.replace(QStringLiteral("\r\n"), QStringLiteral("<br>")).replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return rich;
}

QString toQString(const std::filesystem::path &path)
{
    return QString::fromStdString(kelvane::FileIo::pathToUtf8(path));
}

// The folder a dialog starts in: the given one, or the folder of a given file; empty for the default.
QString startFolder(const std::filesystem::path &initial)
{
    if (initial.empty())
        return {};
    // The overloads with an error code do not throw, so a missing or unreadable path just counts
    // as no folder. For a folder that does not exist, the parent is tried as it is for a file:
    // /data/new gives /data if that exists.
    std::error_code error;
    if (std::filesystem::is_directory(initial, error))
        return toQString(initial);
    const auto parent = initial.parent_path();
    if (!parent.empty() && std::filesystem::is_directory(parent, error))
        return toQString(parent);
    return {};
}

} // namespace

QStringList nameFiltersFor(const std::string &filter)
{
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Takes the parts in pairs: "Text|*.txt|All|*.*" gives "Text (*.txt)" and "All (*.*)". A last
    // part without a partner is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters.append(parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')'));
    // A filter without any bar makes no pair and is handed to Qt unchanged.
    if (filters.isEmpty() && !filter.empty())
        filters.append(QString::fromStdString(filter));
    return filters;
}

QUrl urlForTarget(const QString &target)
{
    if (target.isEmpty())
        return {};
    // A URL (http, https, tencent, ...) goes to its registered handler; anything else, a drive letter
    // included, is a local document.
    const QUrl url(target, QUrl::TolerantMode);
    // The length test tells a drive from a scheme: in "c:/a.txt" the parser sees the scheme "c",
    // one character long, so the target goes on to the local file case.
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(target);
}

QtHost::QtHost(kelvane::AppState &state, const QtHostView &view, QObject *parent)
    : QObject(parent), state_(state), view_(view)
{
    if (view_.listModel) {
        // The reader captures this host, so the model must not ask for pages once the host is
        // gone.
        view_.listModel->setPageReader([this](std::uint64_t list, int page, std::vector<std::int64_t> ids) {
            readListPage(list, page, std::move(ids));
        });
    }
    // Imports, fills and analyses may run side by side; most of their time goes to the disk.
    workers_.setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
    flushTimer_.setSingleShot(true);
    connect(&flushTimer_, &QTimer::timeout, this, &QtHost::flushPending);
    // Started here so that elapsed() has a defined value when the first flush works out its wait.
    sinceFlush_.start();
}

QtHost::~QtHost()
{
    // Workers use this object's mutex, queues and state, so they must have ended before the
    // members are destroyed.
    shutDown();
}

// A worker that holds the database must not wait for the UI thread, which may be waiting for the database:
// debug builds stop at such a call instead of freezing now and then.
static void assertMayWaitForUiThread()
{
    Q_ASSERT_X(!kelvane::ConnectionMutex::anyHeldByThisThread(), "QtHost",
               "a worker waits for the UI thread while it holds the database connection");
}

// Compares with the thread this QObject belongs to, so the host has to live on the GUI thread for
// the direct calls to be right.
bool QtHost::onUiThread() const
{
    return QThread::currentThread() == thread();
}

// Takes mutex_, which is not recursive: code that already holds it must read closing_ itself, as
// requestListFill and readListPage do.
bool QtHost::closing() const
{
    std::lock_guard lock(mutex_);
    return closing_;
}

void QtHost::showOnUiThread(const std::function<void()> &show)
{
    if (!onUiThread()) {
        assertMayWaitForUiThread();
        // The call blocks until the UI thread has run it, which is why `show` may be passed by
        // reference and may write to the caller's local variables. It enters this method again on
        // the UI thread, so the closing flag is checked at the moment of showing and not when the
        // worker asked.
        QMetaObject::invokeMethod(
            this, [this, &show] { showOnUiThread(show); }, Qt::BlockingQueuedConnection);
        return;
    }
    if (!closing())
        show();
}

kelvane::MessageResult QtHost::message(const std::string &text, int style, const std::string &caption)
{
    // Set before the box is tried, because showOnUiThread skips the box without a word when the
    // host is closing. A Yes/No question then answers No.
    MessageResult result = unshownResult(style);
    showOnUiThread([&] {
        result = showMessage(QString::fromStdString(text), style,
                             QString::fromStdString(kelvane::effectiveCaption(caption)));
    });
    return result;
}

kelvane::ConflictChoice QtHost::chooseOnConflict(const std::string &text,
                                                 const std::vector<kelvane::ValueComparison> &values)
{
    // The answer that stays if the dialog is not shown.
    kelvane::ConflictChoice choice = kelvane::ConflictChoice::Review;
    showOnUiThread([&] {
        EditConflictDialog dialog(text, values, dialogParent());
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.exec();
        choice = dialog.choice();
    });
    return choice;
}

kelvane::MessageResult QtHost::showMessage(const QString &text, int style, const QString &caption)
{
    QMessageBox box(iconFor(style), caption, QString(), buttonsFor(style), dialogParent());
    // A text from the data (an account, a file name) that looks like markup is shown as written.
    const bool bold = style & MessageStyle::BoldMarks;
    box.setTextFormat(bold ? Qt::RichText : Qt::PlainText);
    box.setText(bold ? richTextOfBoldMarks(text) : text);
    // Task-modal and system-modal boxes both block every window of the program.
    box.setWindowModality(Qt::ApplicationModal);
    if (style & MessageStyle::DefaultButton2) {
        QAbstractButton *second = nullptr;
        // button() gives null for a button the box lacks, so the first candidate present wins: No
        // for YesNo and YesNoCancel, Cancel for OkCancel and RetryCancel, Retry for
        // AbortRetryIgnore. A box with Ok alone keeps Qt's default.
        for (QMessageBox::StandardButton candidate : {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Retry}) {
            if (!second)
                second = box.button(candidate);
        }
        if (auto *button = qobject_cast<QPushButton *>(second))
            box.setDefaultButton(button);
    }
    return resultFor(box.exec());
}

std::optional<std::filesystem::path> QtHost::openFileDialog(const kelvane::FileDialogRequest &request)
{
    return fileDialog(request, false);
}

std::optional<std::filesystem::path> QtHost::saveFileDialog(const kelvane::FileDialogRequest &request)
{
    return fileDialog(request, true);
}

std::optional<std::filesystem::path> QtHost::fileDialog(const kelvane::FileDialogRequest &request, bool save)
{
    // Stays empty if the user cancels and also if the host is closing; callers can't tell the two
    // apart.
    std::optional<std::filesystem::path> chosen;
    showOnUiThread([&] { chosen = showFileDialog(request, save); });
    return chosen;
}

QWidget *QtHost::dialogParent() const
{
    // A box asked for from the orders window or the editor belongs over that window, not the main one.
    // Only a window already on screen: a box over one that is not yet mapped has nothing to stand on.
    QWidget *active = QApplication::activeWindow();
    if (active && active->isVisible() && !active->isMinimized() && active->windowHandle() &&
        active->windowHandle()->isExposed())
        return active;
    return view_.dialogParent;
}

std::optional<std::filesystem::path> QtHost::showFileDialog(const kelvane::FileDialogRequest &request, bool save)
{
    QFileDialog dialog(dialogParent(), QString::fromStdString(request.title));
    // Qt's own dialog, in Chinese whatever the desktop's language, with room for long names and its columns.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The dialog is the parent of the proxy and deletes it.
    dialog.setProxyModel(new FileListTexts(&dialog));
    // Must come before startFolder, which accepts existing folders only. If the folder can't be
    // created, the error is dropped and startFolder falls back to the parent or to the default.
    if (request.makeInitialFolder && !request.initialFolder.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(request.initialFolder, ignored);
    }
    dialog.setDirectory(startFolder(request.initialFolder));
    dialog.setViewMode(QFileDialog::Detail);
    // Keeps a margin on small screens: with 800 by 600 available, the limit is 784 by 560, and the
    // dialog opens at that size.
    if (QScreen *screen = dialog.screen())
        dialog.resize(kFileDialogSize.boundedTo(screen->availableGeometry().size() - QSize(16, 40)));
    // The view is found by the object name it has inside Qt's own dialog. Without a match the
    // columns just keep their default widths.
    if (auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        for (int column = 0; column < static_cast<int>(kFileDialogColumns.size()); ++column)
            list->header()->resizeSection(column, kFileDialogColumns[static_cast<std::size_t>(column)]);
    }
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = nameFiltersFor(request.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    QString suffix = QString::fromStdString(request.defaultExtension);
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    // Follows setDirectory, since a bare name is looked up in the dialog's current folder.
    if (!request.initialName.empty())
        dialog.selectFile(QString::fromStdString(request.initialName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Qt returns forward slashes, so the separators are made native before the path leaves Qt, and
    // the text travels as UTF-8 to keep names in any script.
    return kelvane::FileIo::pathFromUtf8(QDir::toNativeSeparators(dialog.selectedFiles().first()).toStdString());
}

void QtHost::setClipboardText(const std::string &text)
{
    const QString qtext = QString::fromStdString(text);
    if (onUiThread()) {
        QGuiApplication::clipboard()->setText(qtext);
        return;
    }
    // The text is captured by value because the worker goes on at once and its string may be gone
    // when the UI thread gets here.
    QMetaObject::invokeMethod(
        this, [qtext] { QGuiApplication::clipboard()->setText(qtext); }, Qt::QueuedConnection);
}

bool QtHost::openWithShell(const std::string &target)
{
    bool opened = false;
    // Waits for the UI thread, since the caller needs the result. An empty target gives an invalid
    // URL and so false, as does a closing host.
    showOnUiThread([&] {
        const QUrl url = urlForTarget(QString::fromStdString(target));
        opened = url.isValid() && openWithDesktop(url);
    });
    return opened;
}

void QtHost::setStatusText(int part, const std::string &text)
{
    // Guards the array access here and in showStatus, which does not check the index again. Valid
    // parts are 0 and 1.
    if (part < 0 || part >= static_cast<int>(pendingStatus_.size()))
        return;
    const auto index = static_cast<std::size_t>(part);
    if (onUiThread()) {
        {
            // This text is newer than anything a worker left waiting for this part.
            std::lock_guard lock(mutex_);
            pendingStatus_[index].reset();
        }
        showStatus(part, QString::fromStdString(text));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Overwrites a text still waiting, so a worker that reports faster than the flushes costs
        // no extra repaints.
        pendingStatus_[index] = text;
    }
    scheduleFlush();
}

void QtHost::setProgress(std::int64_t done, std::int64_t total)
{
    // Works as setStatusText does: a direct value drops the one a worker left waiting, or the next
    // flush would put the older value back on the bar.
    if (onUiThread()) {
        {
            std::lock_guard lock(mutex_);
            pendingProgress_.reset();
        }
        showProgress(done, total);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        pendingProgress_ = std::make_pair(done, total);
    }
    scheduleFlush();
}

void QtHost::scheduleFlush()
{
    {
        std::lock_guard lock(mutex_);
        // One flush on its way is enough, as it takes whatever is stored by the time it runs.
        if (flushScheduled_)
            return;
        flushScheduled_ = true;
    }
    // A QTimer may be started only from its own thread, so the worker queues the start. This also
    // keeps sinceFlush_ on the UI thread, where it needs no lock.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Waits out the rest of the interval: 20 ms after the last flush it waits 30 more, and
            // after 200 ms it does not wait at all.
            const qint64 wait = std::max<qint64>(0, kFlushIntervalMs - sinceFlush_.elapsed());
            flushTimer_.start(static_cast<int>(wait));
        },
        Qt::QueuedConnection);
}

void QtHost::flushPending()
{
    std::array<std::optional<std::string>, 2> texts;
    std::optional<std::pair<std::int64_t, std::int64_t>> progress;
    {
        std::lock_guard lock(mutex_);
        // Values are taken and the flag is cleared under one lock, so a value stored later finds
        // the flag down and schedules its own flush; otherwise a worker's last text could stay
        // unseen. Showing happens after the lock is released, because slots of statusShown may
        // call methods that take the mutex.
        texts.swap(pendingStatus_);
        progress.swap(pendingProgress_);
        flushScheduled_ = false;
    }
    for (std::size_t part = 0; part < texts.size(); ++part) {
        if (texts[part])
            showStatus(static_cast<int>(part), QString::fromStdString(*texts[part]));
    }
    if (progress)
        showProgress(progress->first, progress->second);
    sinceFlush_.restart();
}

void QtHost::showStatus(int part, const QString &text)
{
    if (QLabel *label = view_.statusParts[static_cast<std::size_t>(part)])
        label->setText(text);
    emit statusShown();
}

void QtHost::showProgress(std::int64_t done, std::int64_t total)
{
    QProgressBar *bar = view_.progress;
    if (!bar)
        return;
    // A total of zero or less is the way to take the bar away.
    if (total <= 0) {
        bar->hide();
        emit statusShown();
        return;
    }
    // QProgressBar counts in int; scale large totals down to keep the ratio.
    constexpr std::int64_t kMax = std::numeric_limits<int>::max();
    // A total of 5,000,000,000 gives 5,000,000,000 / 2,147,483,647 + 1 = 3, so the range ends at
    // 1,666,666,666. A done count of 2,500,000,000 becomes 833,333,333, still half.
    const std::int64_t scale = total > kMax ? total / kMax + 1 : 1;
    bar->setRange(0, static_cast<int>(total / scale));
    // Clamping before the division keeps the value within the range and within int, even for a
    // negative count or one beyond the total.
    bar->setValue(static_cast<int>(std::clamp<std::int64_t>(done, 0, total) / scale));
    bar->show();
    emit statusShown();
}

void QtHost::requestListFill()
{
    {
        std::lock_guard lock(mutex_);
        if (closing_)
            return;
        // Three requests during one fill set the same flag and so lead to one further fill, which
        // starts after them and reads the newest state.
        if (fillRunning_) {
            fillPending_ = true;
            return;
        }
        fillRunning_ = true;
    }
    workers_.start([this] { runFills(); });
}

// Worker loop behind requestListFill; fillRunning_ ensures that just one exists at a time. Each
// round runs one whole fill and hands its stages to the UI thread through queued calls.
void QtHost::runFills()
{
    for (;;) {
        std::uint64_t fill = 0;
        {
            std::lock_guard lock(mutex_);
            // Numbers start at 1, so the initial 0 in fillShown_ matches no fill. The number lets
            // the UI side recognise stages of the same fill.
            fill = ++fillsStarted_;
        }
        // The steps reach the list in their order, before the fill's result.
        kelvane::ListFillSteps steps;
        steps.firstRows = [this, fill](const kelvane::ListFillResult &first) {
            QMetaObject::invokeMethod(
                this, [this, fill, first] { showFirstRows(fill, first); }, Qt::QueuedConnection);
        };
        steps.beforeWholeCheck = [this, fill](const kelvane::ListFillResult &all) {
            QMetaObject::invokeMethod(
                this, [this, fill, all] { showList(fill, all); }, Qt::QueuedConnection);
        };
        auto result = std::make_shared<kelvane::ListFillResult>(kelvane::ListFill(state_, *fillHost_, steps));
        {
            std::lock_guard lock(mutex_);
            // Counted before the result is posted and before fillRunning_ is cleared, so
            // isListFillIdle can't report idle while a result is still on its way.
            ++fillsUndelivered_;
        }
        QMetaObject::invokeMethod(
            this, [this, fill, result] { showFill(fill, *result); }, Qt::QueuedConnection);
        // Held until the decision is complete. A request that arrives now either set fillPending_
        // before this check or finds fillRunning_ false and starts a new worker; with two separate
        // locks it could be lost in between.
        std::lock_guard lock(mutex_);
        if (fillPending_ && !closing_) {
            fillPending_ = false;
            continue;
        }
        fillPending_ = false;
        fillRunning_ = false;
        return;
    }
}

void QtHost::showFirstRows(std::uint64_t fill, const kelvane::ListFillResult &result)
{
    CustomerListModel *model = view_.listModel;
    if (!model)
        return;
    model->setTitles(result.titles);
    model->setList(result.ids, result.firstRows);
    if (view_.list)
        view_.list->scrollToTop();
    fillShown_ = fill;
}

void QtHost::showList(std::uint64_t fill, const kelvane::ListFillResult &result)
{
    CustomerListModel *model = view_.listModel;
    if (!model)
        return;
    // showList runs up to twice per fill, before the check and with the final result. If the ids
    // are unchanged, the second run leaves the view alone; if the check changed them, the list is
    // set again. Equal ids from another fill are still set, since that fill brings its own rows
    // and titles.
    if (fillShown_ == fill && model->ids() == result.ids)
        return;
    // After the first rows of this fill, and for a refill, the seller keeps the place and the selection.
    std::optional<ListPlace> place;
    // Captured before setList replaces the rows the place refers to. A fill that starts from the
    // top and has shown nothing yet keeps no place and scrolls up instead.
    if (view_.list && (!result.fromTop || fillShown_ == fill))
        place = ListPlace::capture(*view_.list, *model);
    model->setList(result.ids, result.firstRows);
    if (result.ok)
        model->setTitles(result.titles);
    if (place)
        place->restore(*view_.list, *model);
    else if (view_.list)
        view_.list->scrollToTop();
    fillShown_ = fill;
}

void QtHost::showFill(std::uint64_t fill, const kelvane::ListFillResult &result)
{
    {
        std::lock_guard lock(mutex_);
        --fillsUndelivered_;
    }
    // Does nothing when the list is already on show, yet listFilled is still emitted, so each
    // delivered fill gives its signal.
    showList(fill, result);
    emit listFilled();
}

void QtHost::readListPage(std::uint64_t list, int page, std::vector<std::int64_t> ids)
{
    {
        std::lock_guard lock(mutex_);
        if (closing_)
            return;
        // Added at the end, where readListPages takes the next one: if pages 4 and 9 are asked for
        // while 3 is being read, 9 comes before 4.
        pageRequests_.push_back({list, page, std::move(ids)});
        if (pagesReading_)
            return;
        pagesReading_ = true;
    }
    workers_.start([this] { readListPages(); });
}

void QtHost::readListPages()
{
    for (;;) {
        PageRequest request;
        {
            std::lock_guard lock(mutex_);
            // The empty check and the reset of pagesReading_ share one lock, so a page requested
            // at this moment is either still seen here or starts a new reader. When closing, the
            // waiting requests are dropped.
            if (pageRequests_.empty() || closing_) {
                pageRequests_.clear();
                pagesReading_ = false;
                return;
            }
            // The rows the seller looks at now come before those scrolled past.
            request = std::move(pageRequests_.back());
            pageRequests_.pop_back();
        }
        auto rows = std::make_shared<std::vector<kelvane::CustomerRow>>();
        // A failed read reports 0 ids; a successful one reports all ids asked for, even if fewer
        // rows came back.
        const std::size_t idsRead =
            kelvane::readCustomersById(state_.database, request.ids, *rows) ? request.ids.size() : 0;
        QMetaObject::invokeMethod(
            this,
            [this, list = request.list, page = request.page, idsRead, rows] {
                if (view_.listModel)
                    view_.listModel->pageRead(list, page, idsRead, *rows);
            },
            Qt::QueuedConnection);
    }
}

bool QtHost::isListFillIdle() const
{
    std::lock_guard lock(mutex_);
    // fillPending_ needs no test, since it is set only while fillRunning_ is true and is cleared
    // together with it. Page reads don't count.
    return !fillRunning_ && fillsUndelivered_ == 0;
}

void QtHost::startWorker(std::function<void()> routine)
{
    workers_.start(std::move(routine));
}

void QtHost::shutDown()
{
    {
        std::lock_guard lock(mutex_);
        // Set before the wait, so that dialogs asked for by workers from here on are skipped and
        // their callers released. Waiting without serving events would hang: the worker waits for
        // the UI thread and the UI thread for the worker. User input is left out, so no click can
        // start new work during the wait.
        closing_ = true;
    }
    // A worker may be waiting for the UI thread (a message box, a dialog): keep serving it until all end.
    while (!workers_.waitForDone(20))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
