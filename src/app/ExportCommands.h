// The menu items that write customer tables and templates.
#pragma once

class MainWindow;

// "导出当前的客户表" and "导出已选的客户表" ask for the file and write it on a worker, with progress in the
// status bar; "客户表模板" and "QQ号模板" write their file into the program folder and open it.
void connectExportCommands(MainWindow &window);
