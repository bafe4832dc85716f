#include "app/Commands.h"

#include "app/CustomerCommands.h"
#include "app/ExportCommands.h"
#include "app/ImportCommands.h"
#include "app/ListCommands.h"
#include "app/MainWindow.h"
#include "app/StatisticsCommands.h"

// One line per feature: each connects its toolbar buttons, menu items and search-bar controls.
void connectAllCommands(MainWindow &window)
{
    (void)window;
    connectCustomerCommands(window);
    connectListCommands(window);
    connectImportCommands(window);
    connectExportCommands(window);
    connectStatisticsCommands(window);
}
