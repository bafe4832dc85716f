// The menu items that start the imports.
#pragma once

class MainWindow;

// "导入订单报表", "导入宝贝报表", "导入QQ号" and "导入客户表" run their import on a worker; the window refuses to close
// while one of them works.
void connectImportCommands(MainWindow &window);
