#include "app/StatusLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>

StatusLabel::StatusLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
}

QStringList StatusLabel::linesIn(int width) const
{
    const QString whole = text();
    const QFontMetrics metrics = fontMetrics();
    if (width <= 0 || metrics.horizontalAdvance(whole) <= width)
        return {whole};
    // Chinese breaks between any two characters, a number or a word of letters only before or after it.
    QTextLayout layout(whole, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    int restStart = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == kMaxLines - 1) {
            restStart = line.textStart();
            lines.append(whole.mid(restStart));
            break;
        }
        lines.append(whole.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    // Elides at a grapheme boundary: a Chinese character is drawn whole or not at all.
    if (!lines.isEmpty() && metrics.horizontalAdvance(lines.last()) > width)
        lines.last() = metrics.elidedText(lines.last(), Qt::ElideRight, width);
    return lines;
}

QStringList StatusLabel::shownLines() const
{
    return linesIn(contentsRect().width());
}

QString StatusLabel::shownText() const
{
    return shownLines().join(QString());
}

int StatusLabel::heightOfLines(int lines) const
{
    const QMargins margins = contentsMargins();
    return lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom() + 2 * margin();
}

bool StatusLabel::hasHeightForWidth() const
{
    return true;
}

int StatusLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int lines = static_cast<int>(linesIn(width - margins.left() - margins.right() - 2 * margin()).size());
    return std::max(QLabel::minimumSizeHint().height(), heightOfLines(lines));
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
        // The two parts share what the bar leaves them; the neighbour takes the rest after this one. When
        // the two texts do not fit on one line and the neighbour's would not fit its lines in the rest, the
        // room goes to them in proportion to their lengths, so that both take as few lines as they can.
        const int shared = this->width() + neighbour_->width();
        const int needed = neighbour_->QLabel::sizeHint().width();
        if (width + needed > shared)
            width = std::max(std::min(own, width), shared - needed);
        // Lines broken between words hold a little less than their width.
        const bool neighbourFits = static_cast<qint64>(shared - width) * kMaxLines * 9 / 10 >= needed;
        if (own + needed > shared && !neighbourFits)
            width = std::max(shared - needed, static_cast<int>(static_cast<qint64>(shared) * own / (own + needed)));
    }
    return width;
}

QSize StatusLabel::sizeHint() const
{
    QSize hint = QLabel::sizeHint();
    if (designedWidth_ > 0)
        hint.setWidth(fittedWidth());
    hint.setHeight(std::max(hint.height(), heightForWidth(width())));
    return hint;
}

QSize StatusLabel::minimumSizeHint() const
{
    QSize hint = QLabel::minimumSizeHint();
    if (designedWidth_ > 0)
        hint.setWidth(neighbour_ ? std::min({designedWidth_, ownWidth(), fittedWidth()}) : designedWidth_);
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

void StatusLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // At another width the text may take another number of lines, and the bar another height.
    const int lines = static_cast<int>(shownLines().size());
    if (lines != lastLines_) {
        lastLines_ = lines;
        updateGeometry();
    }
}

void StatusLabel::paintEvent(QPaintEvent *)
{
    const QStringList lines = shownLines();
    // Set here because the width decides it: the tooltip holds the whole text only when it is cut.
    const QString tip = lines.join(QString()) == text() ? QString() : text();
    if (toolTip() != tip)
        setToolTip(tip);
    QPainter painter(this);
    const int lineHeight = fontMetrics().lineSpacing();
    QRect line = contentsRect();
    line.setTop(line.top() + (line.height() - lineHeight * static_cast<int>(lines.size())) / 2);
    line.setHeight(lineHeight);
    for (const QString &text : lines) {
        style()->drawItemText(&painter, line, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), text,
                              foregroundRole());
        line.translate(0, lineHeight);
    }
}
