#include "app/DesktopOpener.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char **environ;

namespace {

// xdg-open gives its verdict within a few milliseconds when it finds no program, and hands over to a
// desktop's own opener about as fast; only a browser it runs itself keeps it going longer.
constexpr int kVerdictWaitMs = 1000;
constexpr int kPollMs = 5;

} // namespace

bool openWithDesktop(const QUrl &url)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url);
    QByteArray program = QFile::encodeName(opener);
    QByteArray target = url.isLocalFile() ? QFile::encodeName(url.toLocalFile()) : url.toEncoded();
    char *arguments[] = {program.data(), target.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, program.constData(), nullptr, nullptr, arguments, environ) != 0)
        return false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kVerdictWaitMs) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ended < 0)
            return false;
        QThread::msleep(kPollMs);
    }
    // Still running: it is showing the target. Its exit is collected whenever it comes, so that it leaves
    // nothing behind; the program's end does not wait for it.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return true;
}
