/*
 * Connects two toolbar commands of the main window to windows that open on demand and start their
 * long work through the main window's `startWorker`. Each command remembers the window it opened
 * last and brings that one forward while it is visible, else it builds a new one. A group chosen
 * in the analysis window travels back through a callback, which changes the main list's view and
 * raises the main window.
 */
#include "app/StatisticsCommands.h"

#include "app/CustomerAnalysisWindow.h"
#include "app/ListCommands.h"
#include "app/MainWindow.h"
#include "app/StatisticsWindow.h"
#include "list/ListSearch.h"

#include <QPointer>

namespace {

// A group of 客户分析 in the main list: a segment as the window counted it, or the customers without orders as
// the view lists them.
void listGroup(MainWindow &window, const std::string &group, const kelvane::RecentDays &counted, double averageSpend)
{
    if (group == kelvane::kNoOrdersGroup)
        kelvane::chooseListView(window.state(), window.host(), kelvane::ListView::NoOrders);
    else
        kelvane::chooseSegment(window.state(), window.host(), group, counted, averageSpend);
    showViewMarks(window);
    window.raise();
    window.activateWindow();
}

} // namespace

void connectStatisticsCommands(MainWindow &window)
{
    // Shared, because the handler outlives this call and a non-mutable lambda could not assign to
    // a pointer it captured by value.
    auto open = std::make_shared<QPointer<StatisticsWindow>>();
    window.setToolbarCommand(QString::fromUtf8("数据统计"), [&window, open] {
        // Existence alone is not enough: a statistics window closed during an analysis only hides
        // until the result is in, and a click meanwhile opens a second one.
        if (*open && (*open)->isVisible()) {
            (*open)->raise();
            (*open)->activateWindow();
            return;
        }
        auto *statistics = new StatisticsWindow(
            window.state(), window.host(), [&window](std::function<void()> routine) { window.startWorker(routine); },
            &window);
        statistics->setAttribute(Qt::WA_DeleteOnClose);
        *open = statistics;
        statistics->show();
    });
    auto analysis = std::make_shared<QPointer<CustomerAnalysisWindow>>();
    window.setToolbarCommand(QString::fromUtf8("客户分析"), [&window, analysis] {
        if (*analysis && (*analysis)->isVisible()) {
            (*analysis)->refresh();
            (*analysis)->raise();
            (*analysis)->activateWindow();
            return;
        }
        auto *opened = new CustomerAnalysisWindow(
            window.state(), window.host(), [&window](std::function<void()> routine) { window.startWorker(routine); },
            [&window](const std::string &group, const kelvane::RecentDays &counted, double averageSpend) {
                listGroup(window, group, counted, averageSpend);
            },
            &window);
        // Closing deletes the window, which resets the QPointer to null, so the next click builds
        // a new one.
        opened->setAttribute(Qt::WA_DeleteOnClose);
        *analysis = opened;
        opened->show();
    });
}
