// Watches the main window as a seller would see it: when the list shows its first rows, when the count comes,
// and the longest time the UI thread went without handling its events meanwhile.
#pragma once

#include "app/CustomerListModel.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace kelvane::bench {

// A beat on the UI thread every few milliseconds: the longest gap between two beats is the longest time the
// window could not have answered a key or a click.
class Heartbeat {
public:
    Heartbeat()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 gap = sinceBeat_.restart();
            if (gap > longest_) {
                longest_ = gap;
                longestEnded_ = sinceRestart_.elapsed();
            }
        });
        timer_.start(5);
        sinceBeat_.start();
        sinceRestart_.start();
    }
    // The longest gap since the last restart, the gap running now included.
    qint64 longestMs() const { return std::max(longest_, sinceBeat_.elapsed()); }
    // When the longest gap ended, from the last restart.
    qint64 longestEndedMs() const { return longestEnded_; }
    void restart()
    {
        longest_ = 0;
        sinceBeat_.restart();
        sinceRestart_.restart();
    }

private:
    QTimer timer_;
    QElapsedTimer sinceBeat_;
    QElapsedTimer sinceRestart_;
    qint64 longest_ = 0;
    qint64 longestEnded_ = 0;
};

// Runs the event loop as the program's own does (without spinning) until `done` or the time is up.
inline bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 2);
    }
    return true;
}

// The list shows a customer in its first row: its account cell holds text.
inline bool firstRowShown(const MainWindow &window)
{
    const CustomerListModel &model = *window.customerListModel();
    return model.rowCount() > 0 && !model.index(0, 3).data().toString().isEmpty();
}

inline bool countShown(const MainWindow &window)
{
    return window.statusText(1).startsWith(QString::fromUtf8("当前共有"));
}

// The list shows its first rows, or that it has none.
inline bool rowsShown(const MainWindow &window)
{
    return firstRowShown(window) || (window.customerListModel()->rowCount() == 0 && countShown(window));
}

// Says yes to the next question box as soon as it shows.
class AnswerYes {
public:
    AnswerYes()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                yes->click();
            else if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
        });
        timer_.start(20);
    }

private:
    QTimer timer_;
};

} // namespace kelvane::bench
