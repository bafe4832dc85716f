// Renders one window of the GUI to a PNG: kelvane-screenshot WINDOW OUT.png.
// The data folder is KELVANE_HOME's (or the tool's own folder); run it with QT_QPA_PLATFORM=offscreen.
#include "app/AppStartup.h"
#include "app/Commands.h"
#include "app/MainWindow.h"
#include "app/QtHost.h"
#include "app/screenshot/ScreenshotWindows.h"
#include "state/AppState.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPixmap>
#include <QThread>

#include <cstdio>

namespace {

// Returns when done() holds or the time is up, without saying which; a caller that needs to know
// must test again. Events are processed between the tests because the awaited signals and repaints
// depend on them.
void waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// Unlike waitFor, this uses up the whole time, for layout and painting that give no signal when
// they end.
void settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

int usage()
{
    std::fprintf(stderr, "usage: kelvane-screenshot WINDOW OUT.png\nwindows:");
    for (const auto &entry : screenshotWindows())
        std::fprintf(stderr, " %s", entry.first.c_str());
    std::fprintf(stderr, "\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    prepareApplication(app);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3)
        return usage();
    // The name is looked up before any state is built, so a mistyped window ends with the usage
    // text alone.
    const auto found = screenshotWindows().find(args[1].toStdString());
    if (found == screenshotWindows().end())
        return usage();

    kelvane::AppState state;
    resolveRegister(state);
    int result = 0;
    {
        // The inner block destroys the main window before releaseAppState takes apart the state it
        // works on.
        MainWindow mainWindow(state);
        connectAllCommands(mainWindow);
        bool filled = false;
        // Connected before show(), so that a fill ending early is not missed.
        QObject::connect(&mainWindow, &MainWindow::listFilled, [&filled] { filled = true; });
        mainWindow.show();
        // The first fill ends, or the window closes because the database could not be opened.
        waitFor([&] { return (filled && mainWindow.qtHost().isListFillIdle()) || !mainWindow.isVisible(); }, 60000);
        settle(200);

        QWidget *window = found->second(mainWindow);
        // A builder may return the main window itself, which is already shown and settled.
        if (window && window != &mainWindow) {
            window->show();
            settle(300);
        }
        // The null test comes first because grab() needs a window; a null result and a failed save
        // both give exit code 1.
        if (!window || !window->grab().save(args[2], "PNG")) {
            std::fprintf(stderr, "could not render %s to %s\n", qPrintable(args[1]), qPrintable(args[2]));
            result = 1;
        }
        // The main window lives on the stack and must not be deleted. Anything else goes while its
        // possible parent is still alive, which also takes it off that parent's list of children;
        // a null pointer does no harm.
        if (window != &mainWindow)
            delete window;
    }
    kelvane::releaseAppState(state);
    return result;
}
