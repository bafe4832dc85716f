#include "app/screenshot/ScreenshotWindows.h"

#include "app/BatchRemarkWindow.h"
#include "app/BrowserWindow.h"
#include "app/CustomerAnalysisWindow.h"
#include "app/CustomerEditWindow.h"
#include "app/CustomerListModel.h"
#include "app/CustomerOrdersWindow.h"
#include "app/EditConflictDialog.h"
#include "app/MainWindow.h"
#include "app/QtHost.h"
#include "app/StatisticsWindow.h"
#include "app/screenshot/SellerSteps.h"
#include "state/AppState.h"
#include "stats/KeywordFiles.h"
#include "store/Statement.h"
#include "store/TablePrivileges.h"

#include "customers/BulkCommands.h"
#include "customers/DatabaseBackup.h"
#include "state/Host.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include "customers/UndoHistory.h"
#include "export/CustomerTableExport.h"
#include "import/BlacklistAlert.h"
#include "import/ImportFile.h"
#include "list/CurrentCustomer.h"
#include "list/LinkedAccounts.h"
#include "list/ListSearch.h"
#include <memory>
#include <span>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>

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
    return new CustomerEditWindow(mainWindow.state(), mainWindow.host(),
                                  modify ? kelvane::kEditorModeModify : kelvane::kEditorModeAdd,
                                  sampleCustomer(mainWindow), &mainWindow);
}

// The editor of the newest customer of the largest group of accounts with the same phone or Alipay account.
QWidget *linkedCustomerEditor(MainWindow &mainWindow)
{
    kelvane::CustomerDatabase &db = mainWindow.state().database;
    std::vector<std::int64_t> largest;
    for (const kelvane::LinkKind kind : kelvane::kLinkKinds) {
        kelvane::readLinkedGroups(db, kind, [&largest](const kelvane::LinkedGroup &group) {
            if (group.ids.size() > largest.size())
                largest = group.ids;
        });
    }
    std::vector<kelvane::CustomerRow> rows;
    if (!largest.empty())
        kelvane::readCustomersById(db, std::span(&largest.back(), 1), rows);
    const kelvane::SelectedCustomer customer =
        rows.empty() ? kelvane::SelectedCustomer{} : kelvane::selectedCustomerOf(rows.front());
    return new CustomerEditWindow(mainWindow.state(), mainWindow.host(), kelvane::kEditorModeModify, customer,
                                  &mainWindow);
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

// Runs `open`, which shows a modal dialog and waits for it, and gives a picture of that dialog as the
// program shows it; the dialog is then dismissed.
QWidget *modalDialog(const std::function<void()> &open)
{
    auto picture = std::make_shared<QPixmap>();
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, picture] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        poll->stop();
        // Let the dialog lay itself out and fill its views before the picture is taken.
        QTimer::singleShot(500, modal, [modal, picture] {
            *picture = modal->grab();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
    });
    poll->start(50);
    open();
    delete poll;
    auto *label = new QLabel;
    label->setPixmap(*picture);
    label->resize(picture->size());
    return label;
}

QWidget *backupDialog(MainWindow &mainWindow)
{
    return modalDialog(
        [&mainWindow] { kelvane::backupDatabase(mainWindow.state(), mainWindow.host(), kelvane::todayText()); });
}

// "黑白名单" over every customer of the list, as Ctrl+A selects them; the picture is taken before any answer.
QWidget *questionBox(MainWindow &mainWindow)
{
    mainWindow.customerList()->selectAll();
    return modalDialog(
        [&mainWindow] { kelvane::invertBlacklist(mainWindow.state(), mainWindow.host(), mainWindow.selectedIds()); });
}

// The remark window as it opens over every customer of the list.
QWidget *batchRemark(MainWindow &mainWindow)
{
    auto *window = new BatchRemarkWindow(&mainWindow);
    window->setCustomerCount(static_cast<std::size_t>(mainWindow.customerListModel()->rowCount()));
    return window;
}

// A save that met a colleague's change of the remark and the address.
QWidget *editConflict(MainWindow &mainWindow)
{
    const std::vector<kelvane::ValueComparison> values = {
        {"ＱＱ号", "10001", "10001"},
        {"淘宝账号", "tb_buyer01", "tb_buyer01"},
        {"支付宝", "buyer01@example.com", "buyer01@example.com"},
        {"联系电话", "13800000000", "13800000000"},
        {"姓名", "张三", "张三"},
        {"微信", "wx_zhang", "wx_zhang"},
        {"收货地址", "浙江省 杭州市 西湖区 文三路1号", "浙江省 杭州市 滨江区 江南大道88号"},
        {"备注", "老客户，送小样", "老客户\r\n已退款一次"},
        {"黑名单", "否", "否"}};
    return new EditConflictDialog("该客户的资料已被其他人修改，请核对后再保存。", values, &mainWindow);
}

// The main window at another size, once its layout has followed.
QWidget *resizedMain(MainWindow &mainWindow, QSize size)
{
    mainWindow.resize(size);
    QCoreApplication::processEvents();
    return &mainWindow;
}

// The main window as an order import shows it halfway, and as it ends.
QWidget *importingMain(MainWindow &mainWindow, bool finished)
{
    QtHost &host = mainWindow.qtHost();
    const char *customers = finished
                                ? "【客户基本信息】共成功导入：183012个，失败：0个，跳过重复的：16988个。 导入完成！"
                                : "【客户基本信息】已成功导入：91506个，失败：0个，跳过重复的：8494个。";
    const char *orders = finished ? "【客户详细订单】共成功导入：1000000个，失败：0个，跳过重复的：0个。 导入完成！"
                                  : "【客户详细订单】已成功导入：500000个，失败：0个，跳过重复的：0个。";
    host.setStatusText(0, customers);
    host.setStatusText(1, orders);
    host.setProgress(finished ? 0 : 500000, finished ? 0 : 1000000);
    QCoreApplication::processEvents();
    return &mainWindow;
}

// The statistics window after an analysis of the 34 provinces (or the given keywords), at its designed size or
// the given one.
QWidget *statistics(MainWindow &mainWindow, QSize size = {}, const char *keywords = kelvane::kDefaultProvinceList,
                    const std::function<void(StatisticsWindow &)> &choose = {})
{
    auto *window = new StatisticsWindow(
        mainWindow.state(), mainWindow.host(),
        [&mainWindow](std::function<void()> routine) { mainWindow.startWorker(std::move(routine)); }, &mainWindow);
    if (size.isValid())
        window->resize(size);
    window->keywordBox()->setPlainText(QString::fromUtf8(keywords));
    bool shown = false;
    QObject::connect(window, &StatisticsWindow::analysisShown, [&shown] { shown = true; });
    window->show();
    if (choose)
        choose(*window);
    window->startAnalysis();
    while (!shown)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return window;
}

// 客户分析 once its count is in, at its designed size or another.
CustomerAnalysisWindow *customerAnalysis(MainWindow &mainWindow, QSize size = {})
{
    bool shown = false;
    auto *window = new CustomerAnalysisWindow(
        mainWindow.state(), mainWindow.host(),
        [&mainWindow](std::function<void()> routine) { mainWindow.startWorker(std::move(routine)); },
        [&mainWindow](const std::string &group, const kelvane::RecentDays &counted, double averageSpend) {
            kelvane::chooseSegment(mainWindow.state(), mainWindow.host(), group, counted, averageSpend);
        },
        &mainWindow);
    QObject::connect(window, &CustomerAnalysisWindow::countShown, [&shown] { shown = true; });
    if (size.isValid())
        window->resize(size);
    window->show();
    while (!shown || window->isCounting())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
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
    kelvane::StoredOrderIds newest;
    newest.add(std::max<std::int64_t>(1, kelvane::nextOrderId(db) - 1000), kelvane::nextOrderId(db) - 1);
    const kelvane::BlacklistedOrders found = kelvane::findBlacklistedOrders(db, newest, kelvane::nextCustomerId(db));
    auto *box = new QMessageBox(
        QMessageBox::Warning, QString::fromUtf8(kelvane::kNoticeCaption),
        QString::fromStdString(kelvane::blacklistAlertText(found) + "\n\n" + kelvane::kListBlacklistedBuyersQuestion),
        QMessageBox::Yes | QMessageBox::No, &mainWindow);
    return box;
}

// The one message of "黑白名单" over every customer of the folder when the file refuses writes.
QWidget *bulkStopped(MainWindow &mainWindow)
{
    kelvane::Statement count(mainWindow.state().database, "SELECT count(*) FROM main_vexa");
    const auto customers = count.step() == kelvane::Statement::Step::Row ? count.integer(0) : 0;
    const std::string text =
        kelvane::stoppedCommandText(kelvane::DatabaseFault::ReadOnly, "黑白名单", static_cast<std::size_t>(customers));
    return new QMessageBox(QMessageBox::NoIcon, QString::fromUtf8(kelvane::kNoticeCaption),
                           QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                           QMessageBox::Ok, &mainWindow);
}

// The question of "撤销" for the change it takes back in the data folder.
QWidget *undoQuestion(MainWindow &mainWindow)
{
    kelvane::CustomerDatabase &db = mainWindow.state().database;
    kelvane::openUndoLog(db);
    const auto target = kelvane::undoTarget(kelvane::listUndoPoints(db));
    const std::string text =
        target ? kelvane::undoQuestionText(*target) : std::string("（数据文件夹里没有可以撤销的操作）");
    auto *box = new QMessageBox(QMessageBox::Question, QString::fromUtf8(kelvane::kNoticeCaption),
                                QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                                QMessageBox::Yes | QMessageBox::No, &mainWindow);
    box->setDefaultButton(QMessageBox::No); // as the program asks it
    return box;
}

// The menu "导入导出菜单" as it opens.
QWidget *importMenu(MainWindow &mainWindow)
{
    QMenu *menu = mainWindow.menu(QString::fromUtf8("导入导出菜单"));
    menu->popup(QPoint(0, 0));
    return menu;
}

// The 34 provinces counted by buyer over the orders traded from 2025-01-01 (or the day KELVANE_SHOT_DAY
// names) on, as a seller asks for them.
QWidget *statisticsCustomersSince(MainWindow &mainWindow)
{
    const QDate named = QDate::fromString(qEnvironmentVariable("KELVANE_SHOT_DAY"), Qt::ISODate);
    const QDate from = named.isValid() ? named : QDate(2025, 1, 1);
    return statistics(mainWindow, {}, kelvane::kDefaultProvinceList, [from](StatisticsWindow &window) {
        window.countModeBox()->setCurrentText(QString::fromUtf8(kelvane::kCountCustomersText));
        window.succeededBox()->click();
        window.fromDateBox()->setDate(from);
    });
}

// The orders window after a search for the order number of the customer's newest order.
QWidget *customerOrdersSearched(MainWindow &mainWindow)
{
    auto *window = static_cast<CustomerOrdersWindow *>(customerOrders(mainWindow));
    window->show();
    sellerSteps::settle(200);
    const QModelIndex first = window->orderList()->model()->index(0, 3);
    window->searchBox()->setText(first.data().toString());
    window->searchButton()->click();
    return window;
}

// Where the orders window opens over the main window: both drawn at their places on the screen.
QWidget *ordersPlacement(MainWindow &mainWindow)
{
    QWidget *orders = customerOrders(mainWindow);
    orders->show();
    sellerSteps::settle(300);
    const QRect screen = mainWindow.screen()->geometry();
    QPixmap desktop(screen.size());
    desktop.fill(QColor(0x3a, 0x6e, 0xa5));
    QPainter painter(&desktop);
    for (QWidget *window : {static_cast<QWidget *>(&mainWindow), orders}) {
        const QRect frame = window->frameGeometry();
        painter.drawPixmap(window->geometry().topLeft() - screen.topLeft(), window->grab());
        painter.setPen(QPen(Qt::black, 2));
        painter.drawRect(frame.adjusted(-1, -1, 0, 0).translated(-screen.topLeft()));
    }
    painter.end();
    delete orders;
    auto *label = new QLabel;
    label->setPixmap(desktop);
    label->resize(desktop.size());
    return label;
}

// The list after the report of KELVANE_SHOT_FILE was imported from the seller's place deep in the list.
QWidget *afterImport(MainWindow &mainWindow, const char *item)
{
    sellerSteps::workInList(mainWindow, 40);
    sellerSteps::importFile(mainWindow, item);
    return &mainWindow;
}

// A click on the title of column 2 (QQ号), then `views` chosen one after the other.
QWidget *sortedThrough(MainWindow &mainWindow, std::initializer_list<const char *> views)
{
    QHeaderView *header = mainWindow.customerList()->horizontalHeader();
    const QPoint title(header->sectionViewportPosition(2) + 20, header->height() / 2);
    sellerSteps::fillAfter(mainWindow, [&] { sellerSteps::clickAt(*header->viewport(), title); });
    for (const char *view : views)
        sellerSteps::fillAfter(mainWindow, [&] { mainWindow.menuAction(QString::fromUtf8(view))->trigger(); });
    return &mainWindow;
}

// A plain click on the year of a date box, then "2024" typed, as a seller corrects a date.
void typeYear(QDateEdit &box)
{
    sellerSteps::clickAt(box, QPoint(box.fontMetrics().horizontalAdvance(QStringLiteral("20")) + 4, box.height() / 2));
    sellerSteps::type(box, QStringLiteral("2024"));
}

QWidget *mainDateTyped(MainWindow &mainWindow)
{
    typeYear(*mainWindow.dateFromBox());
    return &mainWindow;
}

QWidget *statisticsDateTyped(MainWindow &mainWindow)
{
    auto *window = new StatisticsWindow(
        mainWindow.state(), mainWindow.host(),
        [&mainWindow](std::function<void()> routine) { mainWindow.startWorker(std::move(routine)); }, &mainWindow);
    window->show();
    sellerSteps::settle(200);
    window->succeededBox()->click();
    typeYear(*window->fromDateBox());
    return window;
}

// "黑白名单" over every customer, answered 是, while it runs.
QWidget *bulkRunning(MainWindow &mainWindow)
{
    mainWindow.customerList()->selectAll();
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    answer.start(100);
    mainWindow.toolbarAction(QString::fromUtf8("黑白名单"))->trigger();
    QProgressBar *progress = mainWindow.progressBar();
    sellerSteps::waitUntil([&] { return progress->isVisible() && progress->value() > progress->maximum() / 3; },
                           120000);
    return &mainWindow;
}

// The file dialogs of "导入订单报表" and "导出当前的客户表" as they open.
QWidget *importDialog(MainWindow &mainWindow)
{
    return modalDialog([&mainWindow] {
        kelvane::ChooseImportFile(mainWindow.state().paths, mainWindow.host(), kelvane::ImportKind::OrderReport);
    });
}

QWidget *exportDialog(MainWindow &mainWindow)
{
    return modalDialog([&mainWindow] { kelvane::runCurrentTableExport(mainWindow.state(), mainWindow.host()); });
}

// "搜索" with an empty keyword after a search for "leo".
QWidget *emptyKeywordSearch(MainWindow &mainWindow)
{
    mainWindow.keywordBox()->setText(QStringLiteral("leo"));
    sellerSteps::fillAfter(mainWindow, [&] { mainWindow.searchButton()->click(); });
    mainWindow.keywordBox()->clear();
    mainWindow.searchButton()->click();
    sellerSteps::settle(2000);
    return &mainWindow;
}

} // namespace

// One line per window.
const std::map<std::string, ScreenshotBuilder> &screenshotWindows()
{
    static const std::map<std::string, ScreenshotBuilder> windows = {
        {"main", [](MainWindow &mainWindow) -> QWidget * { return &mainWindow; }},
        {"main-wide", [](MainWindow &mainWindow) { return resizedMain(mainWindow, QSize(1600, 1000)); }},
        {"main-narrow", [](MainWindow &mainWindow) { return resizedMain(mainWindow, QSize(800, 500)); }},
        {"main-importing", [](MainWindow &mainWindow) { return importingMain(mainWindow, false); }},
        {"main-imported", [](MainWindow &mainWindow) { return importingMain(mainWindow, true); }},
        // While an import runs, colleagues committed changes: the status bar offers the refill.
        {"main-others-changed",
         [](MainWindow &mainWindow) {
             QWidget *shown = importingMain(mainWindow, false);
             mainWindow.othersChangedHint()->show();
             return shown;
         }},
        {"customer-add", [](MainWindow &mainWindow) -> QWidget * { return customerEditor(mainWindow, false); }},
        {"customer-modify", [](MainWindow &mainWindow) -> QWidget * { return customerEditor(mainWindow, true); }},
        // A colleague changed the customer while the editor is open.
        {"customer-modify-changed",
         [](MainWindow &mainWindow) -> QWidget * {
             auto *editor = static_cast<CustomerEditWindow *>(customerEditor(mainWindow, true));
             editor->changedNote()->show();
             return editor;
         }},
        {"batch-remark", [](MainWindow &mainWindow) -> QWidget * { return batchRemark(mainWindow); }},
        {"edit-conflict", editConflict},
        // An agent's login without the right to delete customers or take back an import.
        {"main-agent",
         [](MainWindow &mainWindow) -> QWidget * {
             mainWindow.offerOnly(kelvane::TablePrivileges{true, true, false});
             return &mainWindow;
         }},
        {"customer-orders", [](MainWindow &mainWindow) -> QWidget * { return customerOrders(mainWindow); }},
        {"browser", [](MainWindow &mainWindow) -> QWidget * { return browser(mainWindow); }},
        {"backup-dialog", backupDialog},
        {"question", questionBox},
        {"statistics", [](MainWindow &mainWindow) -> QWidget * { return statistics(mainWindow); }},
        {"statistics-large",
         [](MainWindow &mainWindow) -> QWidget * { return statistics(mainWindow, QSize(1600, 1000)); }},
        // Words nearly every address holds: bars of about a million orders on a generated database.
        {"statistics-counts",
         [](MainWindow &mainWindow) -> QWidget * { return statistics(mainWindow, {}, "省\n市\n区\n路\n号"); }},
        {"main-unmatched", [](MainWindow &mainWindow) -> QWidget * { return afterAdvancedSearch(mainWindow); }},
        {"blacklist-alert", [](MainWindow &mainWindow) -> QWidget * { return blacklistAlert(mainWindow); }},
        {"bulk-stopped", [](MainWindow &mainWindow) -> QWidget * { return bulkStopped(mainWindow); }},
        {"undo-question", [](MainWindow &mainWindow) -> QWidget * { return undoQuestion(mainWindow); }},
        {"import-menu", [](MainWindow &mainWindow) -> QWidget * { return importMenu(mainWindow); }},
        // An agent on a register whose undo records cannot yet tell whose each change is.
        {"import-menu-agent",
         [](MainWindow &mainWindow) -> QWidget * {
             mainWindow.offerOnly(kelvane::TablePrivileges{true, true, true, false});
             return importMenu(mainWindow);
         }},
        {"main-repeat-buyers", [](MainWindow &mainWindow) -> QWidget * { return afterMenuItem(mainWindow, "回头客"); }},
        {"main-linked", [](MainWindow &mainWindow) -> QWidget * { return afterMenuItem(mainWindow, "疑似同一人"); }},
        {"customer-modify-linked",
         [](MainWindow &mainWindow) -> QWidget * { return linkedCustomerEditor(mainWindow); }},
        {"main-dormant", [](MainWindow &mainWindow) -> QWidget * { return afterMenuItem(mainWindow, "沉睡客户"); }},
        {"main-no-orders", [](MainWindow &mainWindow) -> QWidget * { return afterMenuItem(mainWindow, "无订单客户"); }},
        {"customer-analysis", [](MainWindow &mainWindow) -> QWidget * { return customerAnalysis(mainWindow); }},
        {"customer-analysis-large",
         [](MainWindow &mainWindow) -> QWidget * { return customerAnalysis(mainWindow, QSize(1600, 1000)); }},
        // A double click on the analysis's row of its biggest group, then the main list as it shows it.
        {"main-segment",
         [](MainWindow &mainWindow) -> QWidget * {
             CustomerAnalysisWindow *analysis = customerAnalysis(mainWindow);
             int biggest = 0;
             for (int row = 1; row < 8; ++row) {
                 if (analysis->tableModel()->index(row, 1).data().toInt() >
                     analysis->tableModel()->index(biggest, 1).data().toInt())
                     biggest = row;
             }
             analysis->listRow(biggest);
             analysis->close();
             return afterMenuItem(mainWindow, nullptr);
         }},
        {"value-days",
         [](MainWindow &mainWindow) -> QWidget * {
             return modalDialog([&mainWindow] { mainWindow.menuAction(QString::fromUtf8("设置天数…"))->trigger(); });
         }},
        {"copy-menu",
         [](MainWindow &mainWindow) -> QWidget * {
             QMenu *menu = mainWindow.menu(QString::fromUtf8("批量复制菜单"));
             menu->popup(QPoint(0, 0));
             return menu;
         }},
        // A seller's day, step by step (imports read the file KELVANE_SHOT_FILE names).
        {"statistics-customers-since", statisticsCustomersSince},
        {"customer-orders-searched", customerOrdersSearched},
        {"orders-placement", ordersPlacement},
        {"main-after-import", [](MainWindow &mainWindow) { return afterImport(mainWindow, "导入订单报表"); }},
        {"main-after-item-import", [](MainWindow &mainWindow) { return afterImport(mainWindow, "导入宝贝报表"); }},
        {"main-sorted-repeat", [](MainWindow &mainWindow) { return sortedThrough(mainWindow, {"回头客"}); }},
        {"main-sorted-back",
         [](MainWindow &mainWindow) {
             return sortedThrough(mainWindow, {"回头客", "所有客户"});
         }},
        {"main-date-typed", mainDateTyped},
        {"statistics-date-typed", statisticsDateTyped},
        {"main-bulk-running", bulkRunning},
        {"import-dialog", importDialog},
        {"export-dialog", exportDialog},
        {"main-empty-search", emptyKeywordSearch},
    };
    return windows;
}
