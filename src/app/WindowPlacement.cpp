#include "app/WindowPlacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

void placeOverParent(QWidget &window)
{
    placeOver(window, window.parentWidget() ? window.parentWidget()->window() : nullptr);
}

void placeOver(QWidget &window, const QWidget *parent)
{
    QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    // The frame is not known before the window is on screen; leave room for a usual caption and border.
    const QSize frame(16, 40);
    const QSize size(std::min(window.width(), free.width() - frame.width()),
                     std::min(window.height(), free.height() - frame.height()));
    window.resize(size);
    const QPoint centre = parent ? parent->frameGeometry().center() : free.center();
    QRect place(QPoint(0, 0), size + frame);
    place.moveCenter(centre);
    place.moveLeft(std::clamp(place.left(), free.left(), free.right() + 1 - place.width()));
    place.moveTop(std::clamp(place.top(), free.top(), free.bottom() + 1 - place.height()));
    window.move(place.topLeft());
}
