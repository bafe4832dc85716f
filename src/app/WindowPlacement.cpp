#include "app/WindowPlacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

const QWidget *parentWindow(const QWidget &window)
{
    return window.parentWidget() ? window.parentWidget()->window() : nullptr;
}

void place(QWidget &window, const QWidget *parent, bool shrink)
{
    QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    // The frame is not known before the window is on screen; leave room for a usual caption and border.
    const QSize frame(16, 40);
    QSize size = window.size();
    if (shrink) {
        size = size.boundedTo(free.size() - frame);
        window.resize(size);
    }
    const QPoint centre = parent ? parent->frameGeometry().center() : free.center();
    QRect outer(QPoint(0, 0), size + frame);
    outer.moveCenter(centre);
    // A window wider than its parent starts at the parent's left edge instead of hanging off it: it lies over
    // the parent the way the seller reads, from the left.
    if (parent && outer.width() > parent->frameGeometry().width())
        outer.moveLeft(parent->frameGeometry().left());
    // A window larger than the screen keeps its caption on it.
    outer.moveLeft(std::max(free.left(), std::min(outer.left(), free.right() + 1 - outer.width())));
    outer.moveTop(std::max(free.top(), std::min(outer.top(), free.bottom() + 1 - outer.height())));
    window.move(outer.topLeft());
}

} // namespace

void placeOverParent(QWidget &window)
{
    place(window, parentWindow(window), true);
}

void placeOver(QWidget &window, const QWidget *parent)
{
    place(window, parent, true);
}

void centreOverParent(QWidget &window)
{
    place(window, parentWindow(window), false);
}
