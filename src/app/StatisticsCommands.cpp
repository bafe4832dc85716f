/*
 * Binds a toolbar command to a handler that remembers its last window through a pointer shared
 * between clicks.
 */
#include "app/StatisticsCommands.h"

#include "app/MainWindow.h"
#include "app/StatisticsWindow.h"

#include <QPointer>

void connectStatisticsCommands(MainWindow &window)
{
    // Turns null by itself once the window is deleted.
    auto open = std::make_shared<QPointer<StatisticsWindow>>();
    window.setToolbarCommand(QString::fromUtf8("数据统计"), [&window, open] {
        // A window closed during its analysis is only hidden, so a click then opens a second one.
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
}
