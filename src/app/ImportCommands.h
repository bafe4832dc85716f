// The menu items that start the report imports.
#pragma once

class MainWindow;

// "导入订单报表", "导入宝贝报表" and "导入QQ号" run their import on a worker; the window refuses to close
// while one of them works.
void connectImportCommands(MainWindow &window);
