// A toolbar button that shows a drop-down arrow and opens its menu, after a guard that may refuse.
#pragma once

#include <QToolButton>

#include <functional>

class ToolbarMenuButton : public QToolButton {
    Q_OBJECT

public:
    // `guard` runs before the menu opens; when it gives false the menu stays closed.
    ToolbarMenuButton(const QString &text, QMenu *menu, std::function<bool()> guard, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<bool()> guard_;
};
