// The customer list's commands in the main window: the view menu, the search bar, the column sort,
// the list's right-click menu and the advanced search.
#pragma once

class MainWindow;

void connectListCommands(MainWindow &window);
