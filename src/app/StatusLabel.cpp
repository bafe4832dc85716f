#include "app/StatusLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

StatusLabel::StatusLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
}

QString StatusLabel::shownText() const
{
    // Elides at a grapheme boundary: a Chinese character is drawn whole or not at all.
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void StatusLabel::setDesignedWidth(int width)
{
    designedWidth_ = width;
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    // Half of the bar changes with the window: the hint must be asked again.
    if (parentWidget())
        parentWidget()->installEventFilter(this);
    updateGeometry();
}

QSize StatusLabel::sizeHint() const
{
    QSize hint = QLabel::sizeHint();
    if (designedWidth_ > 0) {
        const int half = parentWidget() ? parentWidget()->width() / 2 : designedWidth_;
        hint.setWidth(std::clamp(hint.width(), designedWidth_, std::max(designedWidth_, half)));
    }
    return hint;
}

QSize StatusLabel::minimumSizeHint() const
{
    QSize hint = QLabel::minimumSizeHint();
    if (designedWidth_ > 0)
        hint.setWidth(designedWidth_);
    return hint;
}

bool StatusLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        updateGeometry();
    return QLabel::eventFilter(watched, event);
}

void StatusLabel::paintEvent(QPaintEvent *)
{
    const QString shown = shownText();
    // Set here because the width decides it: the tooltip holds the whole text only when it is cut.
    const QString tip = shown == text() ? QString() : text();
    if (toolTip() != tip)
        setToolTip(tip);
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), shown,
                          foregroundRole());
}
