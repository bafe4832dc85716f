// Helpers for the widget tests: waiting for the event loop, answering modal boxes.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QThread>

#include <functional>
#include <string>

namespace kelvane::test {

// Runs the event loop until `done` gives true or the time is up; gives the last answer of `done`.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Runs the event loop for a while, for things that must not happen.
inline void settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

inline QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

inline std::string s(const QString& text)
{
    return text.toStdString();
}

} // namespace kelvane::test
