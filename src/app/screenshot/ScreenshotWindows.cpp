#include "app/screenshot/ScreenshotWindows.h"

#include "app/BatchRemarkWindow.h"
#include "app/BrowserWindow.h"
#include "app/CustomerEditWindow.h"
#include "app/CustomerOrdersWindow.h"
#include "app/MainWindow.h"
#include "store/AppState.h"
#include "store/Statement.h"

#include "app/QtHost.h"
#include "customers/ImportSnapshots.h"
#include "import/BlacklistAlert.h"
#include "list/ListSearch.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>

#include <algorithm>

namespace {

// The customer with the most orders, or the newest customer, as the main window would hand it over.
kelvane::SelectedCustomer sampleCustomer(MainWindow &mainWindow)
{
    kelvane::Statement query(mainWindow.state().database,
                             "SELECT id, qq, ww, zfb, tel, xm, wx, bs, yn FROM main_vexa ORDER BY "
                             "(SELECT count(*) FROM vexa_com WHERE vexa_com.ww = main_vexa.ww) DESC, id DESC LIMIT 1");
    kelvane::SelectedCustomer customer;
    if (query.step() == kelvane::Statement::Step::Row) {
        customer = {query.integer(0), query.text(1), query.text(2),
                    query.text(3),    query.text(4), query.text(5),
                    query.text(6),    query.text(7), query.text(8) == "true" ? "是" : "-"};
    }
    return customer;
}

QWidget *customerEditor(MainWindow &mainWindow, bool modify)
{
    {
        std::lock_guard guard(mainWindow.state().sharedMutex);
        mainWindow.state().editorMode = modify ? kelvane::kEditorModeModify : kelvane::kEditorModeAdd;
        mainWindow.state().selectedCustomer = sampleCustomer(mainWindow);
    }
    return new CustomerEditWindow(mainWindow.state(), mainWindow.host(), &mainWindow);
}

QWidget *customerOrders(MainWindow &mainWindow)
{
    return new CustomerOrdersWindow(mainWindow.state(), mainWindow.host(), sampleCustomer(mainWindow),
                                    kelvane::defaultLinkSettings(), &mainWindow);
}

// Shows the window as it looks after handing the link on, without opening anything.
QWidget *browser(MainWindow &mainWindow)
{
    auto *window = new BrowserWindow(mainWindow.host());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->messageLabel()->setText(QString::fromUtf8("已在浏览器中打开：\n") +
                                    QString::fromStdString(kelvane::defaultLinkSettings().supportGroupLink));
    return window;
}

// The main window after one of its menu items (or a fill already asked for), once the list has filled again.
QWidget *afterMenuItem(MainWindow &mainWindow, const char *item)
{
    bool filled = false;
    const auto connection = QObject::connect(&mainWindow, &MainWindow::listFilled, [&filled] { filled = true; });
    if (QAction *action = item ? mainWindow.menuAction(QString::fromUtf8(item)) : nullptr)
        action->trigger();
    QDeadlineTimer deadline(60000);
    while (!(filled && mainWindow.qtHost().isListFillIdle()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QObject::disconnect(connection);
    // Status texts from the fill's thread reach the status bar a moment later.
    QDeadlineTimer settle(500);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return &mainWindow;
}

// The main window after an advanced search of a few known accounts and two lines nobody has.
QWidget *afterAdvancedSearch(MainWindow &mainWindow)
{
    std::string lines;
    kelvane::Statement accounts(mainWindow.state().database, "SELECT ww FROM main_vexa ORDER BY id LIMIT 5");
    while (accounts.step() == kelvane::Statement::Step::Row)
        lines += accounts.text(0) + "\r\n";
    lines += "19900000000\r\n不存在的账号\r\n";
    kelvane::startAdvancedSearch(mainWindow.state(), mainWindow.host(), lines);
    return afterMenuItem(mainWindow, nullptr);
}

// The alert at the end of an order import, for the blacklisted buyers among the newest thousand orders.
QWidget *blacklistAlert(MainWindow &mainWindow)
{
    kelvane::CustomerDatabase &db = mainWindow.state().database;
    const kelvane::BlacklistedOrders found =
        kelvane::findBlacklistedOrders(db, std::max<std::int64_t>(1, kelvane::nextOrderId(db) - 1000));
    auto *box = new QMessageBox(
        QMessageBox::Warning, QString::fromUtf8(kelvane::kNoticeCaption),
        QString::fromStdString(kelvane::blacklistAlertText(found) + "\n\n" + kelvane::kListBlacklistedBuyersQuestion),
        QMessageBox::Yes | QMessageBox::No, &mainWindow);
    return box;
}

// The question of "撤销上次导入" for the newest automatic snapshot of the data folder.
QWidget *undoQuestion(MainWindow &mainWindow)
{
    const auto snapshots = kelvane::listSnapshots(mainWindow.state());
    const std::string text =
        snapshots.empty() ? std::string("（数据文件夹里还没有自动快照）") : kelvane::undoQuestionText(snapshots.back());
    return new QMessageBox(QMessageBox::Question, QString::fromUtf8(kelvane::kNoticeCaption),
                           QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                           QMessageBox::Yes | QMessageBox::No, &mainWindow);
}

// The menu "导入导出菜单" as it opens.
QWidget *importMenu(MainWindow &mainWindow)
{
    QMenu *menu = mainWindow.menu(QString::fromUtf8("导入导出菜单"));
    menu->popup(QPoint(0, 0));
    return menu;
}

} // namespace

// One line per window.
const std::map<std::string, ScreenshotBuilder> &screenshotWindows()
{
    static const std::map<std::string, ScreenshotBuilder> windows = {
        {"main", [](MainWindow &mainWindow) -> QWidget * { return &mainWindow; }},
        {"customer-add", [](MainWindow &mainWindow) -> QWidget * { return customerEditor(mainWindow, false); }},
        {"customer-modify", [](MainWindow &mainWindow) -> QWidget * { return customerEditor(mainWindow, true); }},
        {"batch-remark", [](MainWindow &mainWindow) -> QWidget * { return new BatchRemarkWindow(&mainWindow); }},
        {"customer-orders", [](MainWindow &mainWindow) -> QWidget * { return customerOrders(mainWindow); }},
        {"browser", [](MainWindow &mainWindow) -> QWidget * { return browser(mainWindow); }},
        {"main-unmatched", [](MainWindow &mainWindow) -> QWidget * { return afterAdvancedSearch(mainWindow); }},
        {"blacklist-alert", [](MainWindow &mainWindow) -> QWidget * { return blacklistAlert(mainWindow); }},
        {"undo-question", [](MainWindow &mainWindow) -> QWidget * { return undoQuestion(mainWindow); }},
        {"import-menu", [](MainWindow &mainWindow) -> QWidget * { return importMenu(mainWindow); }},
        {"main-repeat-buyers", [](MainWindow &mainWindow) -> QWidget * { return afterMenuItem(mainWindow, "回头客"); }},
    };
    return windows;
}
