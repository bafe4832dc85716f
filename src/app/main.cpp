// The GUI program: builds the shared state and the main window and runs until the window closes.
#include "app/AppStartup.h"
#include "app/Commands.h"
#include "app/MainWindow.h"
#include "state/AppState.h"

#include <QApplication>
#include <QPointer>

namespace {

// Releases the shared state when the program ends, however main is left.
class ExitCleanup {
public:
    explicit ExitCleanup(kelvane::AppState &state) : state_(state) {}
    ~ExitCleanup() { kelvane::releaseAppState(state_); }
    ExitCleanup(const ExitCleanup &) = delete;
    ExitCleanup &operator=(const ExitCleanup &) = delete;

private:
    kelvane::AppState &state_;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    kelvane::AppState state;
    ExitCleanup cleanup(state);
    prepareApplication(app);
    resolveRegister(state);

    QPointer<MainWindow> window = new MainWindow(state);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The program ends with its main window, even if another top-level window is still open.
    QObject::connect(window, &QObject::destroyed, &app, &QCoreApplication::quit);
    connectAllCommands(*window);
    window->show();
    QApplication::exec();
    // The window is normally gone with its closing; it must go before the shared state does.
    delete window.data();
    return 0;
}
