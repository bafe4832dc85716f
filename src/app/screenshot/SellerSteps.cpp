/*
 * Drives the main window from inside its own process: a step acts on a widget, then runs the event
 * loop until the window has caught up. waitUntil and settle are the two waits the other steps
 * stand on; fillAfter adds a watch for the list's refill, and importFile a timer that answers
 * modal dialogs. A wait that runs out of time returns just like one that succeeded, so the next
 * step follows either way.
 */
#include "app/screenshot/SellerSteps.h"

#include "app/CustomerListModel.h"
#include "app/MainWindow.h"
#include "app/QtHost.h"
#include "state/AppState.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace sellerSteps {

void waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // `done` is asked before the deadline, so a condition that already holds returns at once.
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

void settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void fillAfter(MainWindow &window, const std::function<void()> &step)
{
    bool filled = false;
    // Connected before the step runs, as the fill may end inside it. The lambda refers to the
    // local flag, so it has to be disconnected before the function returns.
    const auto connection = QObject::connect(&window, &MainWindow::listFilled, [&filled] { filled = true; });
    step();
    waitUntil([&] { return filled && window.qtHost().isListFillIdle(); }, 120000);
    QObject::disconnect(connection);
    // Status texts from the fill's thread reach the status bar a moment later.
    settle(300);
}

void clickAt(QWidget &widget, QPoint at)
{
    QWidget *target = widget.childAt(at);
    if (!target)
        target = &widget;
    // The point is in `widget`'s coordinates and has to be translated into the child's own.
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(&widget, at));
    settle(50);
}

void type(QWidget &widget, const QString &text)
{
    QWidget *focused = QApplication::focusWidget();
    QTest::keyClicks(focused ? focused : &widget, text);
    settle(50);
}

void workInList(MainWindow &window, int row)
{
    QTableView *list = window.customerList();
    list->setFocus();
    list->selectAll();
    const QModelIndex current = window.customerListModel()->index(row, 1);
    // NoUpdate moves the current row and leaves the selection alone, so that selectAll's choice
    // survives.
    list->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    list->scrollTo(current, QAbstractItemView::PositionAtCenter);
    settle(300);
}

namespace {

bool importEnded(const MainWindow &window)
{
    const QString finished = QString::fromUtf8("导入完成");
    return window.statusText(0).contains(finished) || window.statusText(1).contains(finished);
}

} // namespace

void importFile(MainWindow &window, const char *menuItem)
{
    const QString file = qEnvironmentVariable("KELVANE_SHOT_FILE");
    if (file.isEmpty()) {
        std::fprintf(stderr, "KELVANE_SHOT_FILE names no file to import\n");
        return;
    }
    // The file dialog is answered with the file; the questions at the end (the blacklisted buyers) with 否.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&file] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            // Typed into the name box and confirmed with Enter, as a seller would.
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
                name->setText(file);
                QTest::keyClick(name, Qt::Key_Return);
            }
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (QAbstractButton *no = box->button(QMessageBox::No))
                no->click();
            else
                box->reject();
        }
    });
    // Started before the trigger, because a modal dialog can hold trigger() in an event loop of
    // its own, where this timer still fires.
    answer.start(100);
    window.menuAction(QString::fromUtf8(menuItem))->trigger();
    waitUntil([&] { return importEnded(window); }, 20 * 60 * 1000);
    // The refill after the import, and the question about blacklisted buyers.
    waitUntil(
        [&] {
            // The half second gives the next question time to open and the 100 ms timer several
            // ticks to answer it before the conditions are read.
            settle(500);
            return window.qtHost().isListFillIdle() && !QApplication::activeModalWidget() &&
                   !window.state().importRunning.isRunning();
        },
        120000);
    settle(1000);
}

} // namespace sellerSteps
