// The windows the screenshot tool can render, by name.
#pragma once

#include <functional>
#include <map>
#include <string>

class MainWindow;
class QWidget;

// Builds the window to render. The main window is already shown with its first fill done; a builder may
// use it as parent or context. The tool deletes what a builder returns unless it is the main window.
using ScreenshotBuilder = std::function<QWidget *(MainWindow &mainWindow)>;

const std::map<std::string, ScreenshotBuilder> &screenshotWindows();
