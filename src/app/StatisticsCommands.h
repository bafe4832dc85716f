// The main window's "数据统计": opens the statistics window, or brings the open one to the front.
#pragma once

class MainWindow;

void connectStatisticsCommands(MainWindow &window);
