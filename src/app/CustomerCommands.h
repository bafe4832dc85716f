// The customer maintenance commands of the main window: editor, orders window, bulk operations,
// links and backup.
#pragma once

class MainWindow;

void connectCustomerCommands(MainWindow &window);
