// Helpers for the widget tests: waiting for the event loop, answering modal boxes.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace kelvane::test {

// Runs the event loop until `done` gives true or the time is up; gives the last answer of `done`.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = 10000)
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

// Hands the next modal widget of type T (a message box, a file dialog, a window) to `handle` as soon as it
// shows, once. Keep the returned object alive until then.
class ModalHandler {
public:
    explicit ModalHandler(std::function<bool(QWidget *)> handler) : handler_(std::move(handler))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && handler_(modal))
                timer_.stop();
        });
        timer_.start(10);
    }

private:
    std::function<bool(QWidget *)> handler_;
    QTimer timer_;
};

template <typename T, typename Handle> std::unique_ptr<ModalHandler> onNextModal(Handle handle)
{
    return std::make_unique<ModalHandler>([handle](QWidget *widget) {
        T *typed = qobject_cast<T *>(widget);
        if (!typed)
            return false;
        handle(typed);
        return true;
    });
}

inline QString q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

inline std::string s(const QString &text)
{
    return text.toStdString();
}

} // namespace kelvane::test
