#include "app/screenshot/ScreenshotWindows.h"

#include "app/MainWindow.h"

// One line per window.
const std::map<std::string, ScreenshotBuilder> &screenshotWindows()
{
    static const std::map<std::string, ScreenshotBuilder> windows = {
        {"main", [](MainWindow &mainWindow) -> QWidget * { return &mainWindow; }},
    };
    return windows;
}
