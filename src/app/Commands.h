// Connects the commands of every feature to the main window.
#pragma once

class MainWindow;

// Called once, after the window is built.
void connectAllCommands(MainWindow &window);
