/*
 * Puts a guard in front of Qt's own press handling: a refused press is swallowed here, and every
 * other event goes on to QToolButton, which opens the menu. An empty guard refuses nothing.
 */
#include "app/ToolbarMenuButton.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

ToolbarMenuButton::ToolbarMenuButton(const QString &text, QMenu *menu, std::function<bool()> guard, QWidget *parent)
    : QToolButton(parent), guard_(std::move(guard))
{
    setText(text);
    setMenu(menu);
    // The whole button opens the menu; the arrow shows that it does.
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setAutoRaise(true);
}

void ToolbarMenuButton::mousePressEvent(QMouseEvent *event)
{
    // The guard is tested last, so a right or middle click never runs it.
    if (event->button() == Qt::LeftButton && guard_ && !guard_()) {
        event->accept();
        return;
    }
    QToolButton::mousePressEvent(event);
}

void ToolbarMenuButton::keyPressEvent(QKeyEvent *event)
{
    const bool opens = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                       event->key() == Qt::Key_Enter || event->key() == Qt::Key_Down;
    // Repeats from a held key go straight to the base class, so one long press asks the guard
    // once.
    if (opens && !event->isAutoRepeat() && guard_ && !guard_()) {
        event->accept();
        return;
    }
    QToolButton::keyPressEvent(event);
}
