// What a seller does in the windows, driven by mouse clicks and typed keys as the seller would: the steps
// behind the screenshot tool's pictures of a working day (an import, a sort over the views, a typed date).
#pragma once

#include <QPoint>
#include <QString>

#include <functional>

class MainWindow;
class QWidget;

namespace sellerSteps {

// Lets the program work until `done` says so, or `timeoutMs` has passed.
void waitUntil(const std::function<bool()> &done, int timeoutMs);
// Lets the program work for `ms`: queued status texts and repaints reach the screen.
void settle(int ms);

// Runs `step` (a menu item, a column click) and waits for the list to fill again.
void fillAfter(MainWindow &window, const std::function<void()> &step);

// A click of the left button at `at` in `widget`, on the child under it as a mouse would.
void clickAt(QWidget &widget, QPoint at);
// The keys of `text`, typed into the widget that has the focus in `widget`'s window.
void type(QWidget &widget, const QString &text);

// Every customer selected (Ctrl+A) and the list scrolled down to `row`, which is current: where a seller
// is after working in the list for a while.
void workInList(MainWindow &window, int row);

// Chooses `menuItem` (an import), answers its file dialog with the file named by KELVANE_SHOT_FILE and every
// question after it with 否, and waits until the import's final texts and the list's refill are shown.
void importFile(MainWindow &window, const char *menuItem);

} // namespace sellerSteps
