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

void StatusLabel::setDesignedWidth(int width, const QLabel *neighbour)
{
    designedWidth_ = width;
    neighbour_ = neighbour;
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    // Half of the bar changes with the window, and the neighbour's room with every layout of the bar.
    if (parentWidget())
        parentWidget()->installEventFilter(this);
    if (neighbour_)
        const_cast<QLabel *>(neighbour_)->installEventFilter(this);
    updateGeometry();
}

int StatusLabel::ownWidth() const
{
    return QLabel::sizeHint().width();
}

int StatusLabel::fittedWidth() const
{
    const int half = parentWidget() ? parentWidget()->width() / 2 : designedWidth_;
    const int own = ownWidth();
    int width = std::clamp(own, designedWidth_, std::max(designedWidth_, half));
    if (neighbour_ && neighbour_->isVisible()) {
        // The two parts share what the bar leaves them; the neighbour takes the rest after this one.
        const int shared = this->width() + neighbour_->width();
        const int needed = neighbour_->QLabel::sizeHint().width();
        if (width + needed > shared)
            width = std::max(std::min(own, width), shared - needed);
    }
    return width;
}

QSize StatusLabel::sizeHint() const
{
    QSize hint = QLabel::sizeHint();
    if (designedWidth_ > 0)
        hint.setWidth(fittedWidth());
    return hint;
}

QSize StatusLabel::minimumSizeHint() const
{
    QSize hint = QLabel::minimumSizeHint();
    if (designedWidth_ > 0)
        hint.setWidth(neighbour_ ? std::min(designedWidth_, ownWidth()) : designedWidth_);
    return hint;
}

void StatusLabel::refit()
{
    const int width = fittedWidth();
    if (width == lastWidth_)
        return;
    lastWidth_ = width;
    updateGeometry();
}

bool StatusLabel::eventFilter(QObject *watched, QEvent *event)
{
    const bool barChanged =
        watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest);
    const bool neighbourChanged = neighbour_ && watched == neighbour_ && event->type() == QEvent::Resize;
    if (barChanged || neighbourChanged)
        refit();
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
