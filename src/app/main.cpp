// The GUI program: builds the shared state and the main window and runs until the window closes.
#include "app/Commands.h"
#include "app/MainWindow.h"
#include "store/AppState.h"
#include "store/FileIo.h"

#include <QApplication>
#include <QPointer>
#include <QStyleFactory>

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
    state.paths =
        kelvane::AppPaths::resolve(kelvane::FileIo::pathFromUtf8(QCoreApplication::applicationDirPath().toStdString()));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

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
