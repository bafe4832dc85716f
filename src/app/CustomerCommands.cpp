#include "app/CustomerCommands.h"

#include "app/BatchRemarkWindow.h"
#include "app/BrowserWindow.h"
#include "app/CustomerEditWindow.h"
#include "app/CustomerOrdersWindow.h"
#include "app/MainWindow.h"
#include "app/WindowPlacement.h"
#include "customers/BulkCommands.h"
#include "customers/BuyerErasure.h"
#include "customers/DatabaseBackup.h"
#include "customers/LinkSettings.h"
#include "customers/Links.h"
#include "export/BuyerDataExport.h"
#include "list/CurrentCustomer.h"
#include "state/AppState.h"
#include "state/Host.h"

#include <QPushButton>
#include <QTableView>

#include <memory>

namespace {

using kelvane::LinkSettings;

QString qs(const char *text)
{
    return QString::fromUtf8(text);
}

void openEditor(MainWindow &window, std::string_view editorMode, const kelvane::SelectedCustomer &customer)
{
    CustomerEditWindow editor(window.state(), window.host(), editorMode, customer, &window);
    editor.exec();
}

void addCustomer(MainWindow &window)
{
    openEditor(window, kelvane::kEditorModeAdd, {});
}

void modifyCustomer(MainWindow &window)
{
    if (const auto customer = kelvane::pickCurrentCustomer(window.host(), window.currentRow()))
        openEditor(window, kelvane::kEditorModeModify, *customer);
}

void openOrders(MainWindow &window, const LinkSettings &links)
{
    const auto customer = kelvane::pickCurrentCustomer(window.host(), window.currentRow());
    if (!customer)
        return;
    auto *orders = new CustomerOrdersWindow(window.state(), window.host(), *customer, links, &window);
    orders->show();
    // The seller goes on in the new window: it takes the keyboard at once, its order list first.
    orders->raise();
    orders->activateWindow();
}

using SelectionCommand = bool (*)(kelvane::AppState &, kelvane::Host &, const std::vector<std::int64_t> &);

// The selection is taken when the command starts; the question, the statements over possibly every
// customer and the refill run on a worker, so the window keeps answering while they work.
void changeSelected(MainWindow &window, SelectionCommand command)
{
    kelvane::AppState &state = window.state();
    kelvane::Host &host = window.host();
    window.startWorker(
        [&state, &host, selection = window.selection(), command] { command(state, host, selection.ids()); });
}

using BuyerCommand = bool (*)(kelvane::AppState &, kelvane::Host &, const kelvane::Buyer &);

// A command on the buyer of the current row, a customer without an account included; it runs on a worker,
// since the database may be busy with the list's fill.
void onCurrentBuyer(MainWindow &window, BuyerCommand command)
{
    const auto row = window.currentRow();
    if (!row) {
        window.host().notice("请选择一个客户！");
        return;
    }
    kelvane::AppState &state = window.state();
    kelvane::Host &host = window.host();
    window.startWorker([&state, &host, buyer = kelvane::buyerOf(*row), command] { command(state, host, buyer); });
}

void batchRemark(MainWindow &window)
{
    // The selection is taken when the command starts: the remark goes to the customers the seller chose.
    auto ids = window.selectedIds();
    if (!kelvane::canStartBatchRemark(window.host(), ids))
        return;
    BatchRemarkWindow dialog(&window);
    dialog.setCustomerCount(ids.size());
    if (dialog.exec() != QDialog::Accepted)
        return;
    kelvane::AppState &state = window.state();
    kelvane::Host &host = window.host();
    window.startWorker([&state, &host, ids = std::move(ids), remark = dialog.remark()] {
        kelvane::writeBatchRemark(state, host, ids, remark);
    });
}

void openGroupLink(MainWindow &window, const LinkSettings &links)
{
    auto *browser = new BrowserWindow(window.host());
    // It has no parent, yet belongs over the window it was opened from.
    placeOver(*browser, &window);
    browser->show();
    browser->navigate(links.supportGroupLink);
}

void connectLinks(MainWindow &window, const std::shared_ptr<const LinkSettings> &links)
{
    MainWindow *w = &window;
    window.setMenuCommand(qs("联系QQ号"), [w] { kelvane::chatByQq(w->host(), w->currentRow()); });
    window.setMenuCommand(qs("联系淘宝账号"),
                          [w, links] { kelvane::chatByAccount(w->host(), *links, w->currentRow()); });
    window.setToolbarCommand(qs("官方网站"), [w, links] { kelvane::openLink(w->host(), links->productHomePage); });
    window.setToolbarCommand(qs("软件说明"), [w, links] { kelvane::openLink(w->host(), links->productHelpPage); });
    for (const char *item : {"怎样获取订单报表", "怎样获取宝贝报表"})
        window.setMenuCommand(qs(item), [w, links] { kelvane::openLink(w->host(), links->productHelpArticle); });
    QObject::connect(window.supportButton(), &QPushButton::clicked, w,
                     [w, links] { kelvane::openLink(w->host(), links->supportChatLink); });
    QObject::connect(window.qqGroupButton(), &QPushButton::clicked, w, [w, links] { openGroupLink(*w, *links); });
}

} // namespace

void connectCustomerCommands(MainWindow &window)
{
    MainWindow *w = &window;
    // Read once at start; the file holds the seller's own hosts and pages.
    auto links = std::make_shared<const LinkSettings>(
        kelvane::loadLinkSettings(kelvane::linkSettingsFile(window.state().paths)));

    window.setToolbarCommand(qs("添加客户"), [w] { addCustomer(*w); });
    window.setToolbarCommand(qs("修改客户"), [w] { modifyCustomer(*w); });
    window.setToolbarCommand(qs("客户详单"), [w, links] { openOrders(*w, *links); });
    // A double-click on a row opens its orders too; the window only reads, so an import need not stop it.
    QObject::connect(window.customerList(), &QAbstractItemView::doubleClicked, w, [w, links](const QModelIndex &index) {
        if (index.isValid())
            openOrders(*w, *links);
    });

    window.setToolbarCommand(qs("黑白名单"), [w] { changeSelected(*w, kelvane::invertBlacklist); });
    window.setToolbarCommand(qs("删除客户"), [w] { changeSelected(*w, kelvane::deleteCustomers); });
    window.setToolbarCommand(qs("批量备注"), [w] { batchRemark(*w); });
    for (const bool refuses : {true, false}) {
        window.setMenuCommand(qs(refuses ? kelvane::kMarkNoMarketingItem : kelvane::kClearNoMarketingItem),
                              [w, refuses] {
                                  kelvane::AppState &state = w->state();
                                  kelvane::Host &host = w->host();
                                  w->startWorker([&state, &host, selection = w->selection(), refuses] {
                                      kelvane::markNoMarketing(state, host, selection.ids(), refuses);
                                  });
                              });
    }
    window.setMenuCommand(qs(kelvane::kExportCustomerDataItem),
                          [w] { onCurrentBuyer(*w, kelvane::runBuyerDataExport); });
    window.setMenuCommand(qs(kelvane::kEraseCustomerItem), [w] { onCurrentBuyer(*w, kelvane::eraseCustomer); });
    for (const kelvane::CopyFieldItem &item : kelvane::kCopyFieldItems) {
        // The text of many rows is built on a worker; the clipboard and the notice reach the UI thread.
        window.setMenuCommand(qs(item.menuText), [w, item] {
            kelvane::AppState &state = w->state();
            kelvane::Host &host = w->host();
            w->startWorker([&state, &host, selection = w->selection(), item] {
                kelvane::copyField(state, host, selection.ids(), item);
            });
        });
    }

    connectLinks(window, links);
    // The copy of a large database takes seconds: the dialog, the copy and its message run on a worker.
    window.setToolbarCommand(qs("备份数据"), [w] {
        kelvane::AppState &state = w->state();
        kelvane::Host &host = w->host();
        w->startWorker([&state, &host] { kelvane::backupDatabase(state, host, kelvane::todayText()); });
    });
}
