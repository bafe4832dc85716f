#include "app/StatusLabel.h"

#include <QPainter>
#include <QStyle>

StatusLabel::StatusLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
}

QString StatusLabel::shownText() const
{
    // Elides at a grapheme boundary: a Chinese character is drawn whole or not at all.
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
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
