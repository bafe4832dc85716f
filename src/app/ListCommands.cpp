/*
 * Connects the main window's list controls to the search, view and sort functions that work on the
 * shared state. The state, not the menu, decides which view is in force: commands that may change
 * it call showViewMarks afterwards to read it back. The status bar extras, a customer's spend and
 * the count of unmatched lines, follow the window's listFilled signal, so they are renewed after
 * each fill.
 */
#include "app/ListCommands.h"

#include "app/AdvancedSearchWindow.h"
#include "app/MainWindow.h"
#include "app/ValueDaysDialog.h"
#include "customers/CustomerOrders.h"
#include "list/CurrentCustomer.h"
#include "list/ListSearch.h"
#include "list/UnmatchedValues.h"
#include "state/AppState.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

namespace {

using kelvane::ListView;

// A view left out of this array gets neither a command nor a check mark.
constexpr ListView kViews[] = {ListView::All,     ListView::Blacklist,    ListView::Whitelist, ListView::RepeatBuyers,
                               ListView::Dormant, ListView::NewCustomers, ListView::NoOrders,  ListView::Linked};

// The enum value is the index into kListViewItems, so the texts there have to stand in the enum's
// order. Null when the menus hold no such item.
QAction *viewAction(MainWindow &window, ListView view)
{
    return window.menuAction(QString::fromUtf8(kelvane::kListViewItems[static_cast<std::size_t>(view)]));
}

std::string dayText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

void runKeywordSearch(MainWindow &window)
{
    kelvane::searchFromSearchBar(window.state(), window.host(), window.fieldSelector()->currentText().toStdString(),
                                 window.keywordBox()->text().toStdString());
    showViewMarks(window);
}

void runTradeTimeSearch(MainWindow &window)
{
    kelvane::startTradeTimeSearch(window.state(), window.host(), dayText(window.dateFromBox()->date()),
                                  dayText(window.dateToBox()->date()));
    showViewMarks(window);
}

void openAdvancedSearch(MainWindow &window)
{
    AdvancedSearchWindow dialog(window.state(), window.host(), &window);
    dialog.exec();
    // exec() returns when the dialog closes; the marks are read again however that happened, since
    // a search may have replaced the view.
    showViewMarks(window);
}

void connectViewMenu(MainWindow &window)
{
    for (ListView view : kViews) {
        window.setMenuCommand(QString::fromUtf8(kelvane::kListViewItems[static_cast<std::size_t>(view)]),
                              [&window, view] {
                                  kelvane::chooseListView(window.state(), window.host(), view);
                                  // Qt has already checked the clicked item by itself. Reading the
                                  // marks back from the state makes them show the view in force,
                                  // not merely the last click.
                                  showViewMarks(window);
                              });
    }
    if (QMenu *menu = window.menu(QStringLiteral("查看状态")))
        QObject::connect(menu, &QMenu::aboutToShow, &window, [&window] { showViewMarks(window); });
    // New days count at once in the view they concern.
    window.setMenuCommand(QString::fromUtf8("设置天数…"), [&window] {
        if (!editValueDays(window.state(), window.host(), &window))
            return;
        // With another view or a search in force the list stays as it is. An empty result equals
        // neither view, so it is not dereferenced below.
        const auto view = kelvane::checkedListView(window.state());
        if (view == ListView::Dormant || view == ListView::NewCustomers)
            kelvane::chooseListView(window.state(), window.host(), *view);
    });
}

// "查看同一人的账号": the list shows the current customer and the accounts that share its phone or Alipay account.
void showLinkedAccounts(MainWindow &window)
{
    if (const auto customer = kelvane::pickCurrentCustomer(window.host(), window.currentRow())) {
        kelvane::startLinkedToSearch(window.state(), window.host(), customer->ww);
        showViewMarks(window);
    }
}

void connectSearchBar(MainWindow &window)
{
    QObject::connect(window.searchButton(), &QPushButton::clicked, &window, [&window] { runKeywordSearch(window); });
    QObject::connect(window.keywordBox(), &QLineEdit::returnPressed, &window, [&window] { runKeywordSearch(window); });
    QObject::connect(window.dateSearchButton(), &QPushButton::clicked, &window,
                     [&window] { runTradeTimeSearch(window); });
    QObject::connect(window.advancedSearchButton(), &QPushButton::clicked, &window,
                     [&window] { openAdvancedSearch(window); });
}

void connectListEvents(MainWindow &window)
{
    QTableView *list = window.customerList();
    // The signal gives the logical column, which counts the hidden column 0 too.
    QObject::connect(list->horizontalHeader(), &QHeaderView::sectionClicked, &window,
                     [&window](int column) { kelvane::sortByColumn(window.state(), window.host(), column); });
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in its viewport's coordinates; mapping it from the list
    // itself would be off by the header's height.
    QObject::connect(list, &QWidget::customContextMenuRequested, &window, [&window, list](const QPoint &at) {
        if (QMenu *menu = window.menu(QStringLiteral("联系客户")))
            menu->popup(list->viewport()->mapToGlobal(at) + QPoint(3, 3));
    });
}

// The 回头客 view is sorted by what each customer spent: the status bar's tooltip gives the current
// customer's orders and spend, read on a worker.
void showCurrentSpend(MainWindow &window)
{
    // currentRow() may read the database when the row is not loaded yet. Without a row, or in
    // another view, the tooltip is emptied so that an earlier customer's spend does not linger.
    const auto row = window.currentRow();
    if (!row || kelvane::checkedListView(window.state()) != ListView::RepeatBuyers) {
        window.statusBar()->setToolTip({});
        return;
    }
    kelvane::CustomerDatabase &db = window.state().database;
    // The worker gets its own copy of the account and leaves the window's widgets alone; the
    // queued call below brings the text back to the UI thread.
    window.startWorker([&window, &db, account = row->ww] {
        const auto text = kelvane::orderTotalsText(db, account);
        // The window waits for its workers before it goes.
        QMetaObject::invokeMethod(
            &window,
            [&window, account, text] {
                // The seller may have moved on while the worker read: if A's totals arrive when B
                // is current, they are dropped. A missing text leaves the tooltip unchanged.
                const auto current = window.currentRow();
                if (current && current->ww == account && text)
                    window.statusBar()->setToolTip(QString::fromStdString(*text));
            },
            Qt::QueuedConnection);
    });
}

void connectCurrentSpend(MainWindow &window)
{
    // This holds for the selection model the list has now; setModel() would give the list a new
    // one, without this connection.
    QObject::connect(window.customerList()->selectionModel(), &QItemSelectionModel::currentRowChanged, &window,
                     [&window] { showCurrentSpend(window); });
    // A fill can change the view or the customer's orders while the current row stays the same, so
    // the spend is read again.
    QObject::connect(&window, &MainWindow::listFilled, &window, [&window] { showCurrentSpend(window); });
}

// After an advanced search, the status bar counts the lines that found nobody; a click copies them.
void connectUnmatchedOffer(MainWindow &window)
{
    QStatusBar *bar = window.statusBar();
    auto *offer = new QPushButton(bar);
    offer->setObjectName(QString::fromUtf8(kUnmatchedOfferName));
    offer->setFlat(true);
    offer->setCursor(Qt::PointingHandCursor);
    offer->setAutoDefault(false);
    offer->hide();
    bar->addPermanentWidget(offer);
    // The values are read anew at each fill, so the button goes away with the first fill that
    // finds none left. The button is the connection's context, which ends the connection when it
    // is destroyed.
    QObject::connect(&window, &MainWindow::listFilled, offer, [&window, offer] {
        const auto unmatched = kelvane::lastUnmatchedValues(window.state());
        offer->setText(QString::fromStdString(kelvane::unmatchedStatusText(unmatched.size()) + "，点此复制"));
        offer->setVisible(!unmatched.empty());
    });
    QObject::connect(offer, &QPushButton::clicked, &window,
                     [&window] { kelvane::copyUnmatchedValues(window.state(), window.host()); });
}

} // namespace

void showViewMarks(MainWindow &window)
{
    // Empty when no view is in force; it then equals none of them and every item is unchecked. The
    // exclusive action group permits that from code, though not by a click. setChecked() does not
    // emit triggered, so no view command runs from here.
    const auto checked = kelvane::checkedListView(window.state());
    for (ListView view : kViews) {
        if (QAction *action = viewAction(window, view))
            action->setChecked(checked == view);
    }
}

void connectListCommands(MainWindow &window)
{
    // Needs a window whose menus are built: setMenuCommand ends the program when no item carries
    // the text.
    window.setMenuCommand(QStringLiteral("查看同一人的账号"), [&window] { showLinkedAccounts(window); });
    connectUnmatchedOffer(window);
    connectViewMenu(window);
    connectSearchBar(window);
    connectListEvents(window);
    connectCurrentSpend(window);
    showViewMarks(window);
}
