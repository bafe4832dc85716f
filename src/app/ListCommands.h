// The customer list's commands in the main window: the view menu, the search bar, the column sort,
// the list's right-click menu and the advanced search.
#pragma once

class MainWindow;

// The status bar's button that counts and copies the lines of an advanced search that found nobody.
inline constexpr const char *kUnmatchedOfferName = "未找到的行";

void connectListCommands(MainWindow &window);

// Puts the check mark of the menu "查看状态" on the view in force; none while a search or a segment of
// 客户分析 replaces it.
void showViewMarks(MainWindow &window);
