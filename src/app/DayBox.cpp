#include "app/DayBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

DayBox::DayBox(QDate date, QWidget *parent) : QDateEdit(date, parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    // The text's own box gets the clicks on the text; the box's buttons and calendar arrow do not pass here.
    lineEdit()->installEventFilter(this);
}

bool DayBox::eventFilter(QObject *watched, QEvent *event)
{
    const bool handled = QDateEdit::eventFilter(watched, event);
    // After the text box has put its cursor under the click: a plain click left the cursor inside a part,
    // where typed digits make no date and are refused; a drag that selected some text keeps it.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && !lineEdit()->hasSelectedText()) {
        const Section section = currentSection();
        if (section != NoSection)
            setSelectedSection(section);
    }
    return handled;
}

void DayBox::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    const bool digit = typed.size() == 1 && typed.front().isDigit();
    const bool separator = typed == QLatin1String("-") || typed == QLatin1String("/") || typed == QLatin1String(".");
    // A date typed over the whole text starts with its year; the box refuses digits typed over all its parts.
    if (digit && lineEdit()->hasSelectedText() && lineEdit()->selectedText() == lineEdit()->text())
        setSelectedSection(YearSection);
    // After a part typed to its last digit the box is at the next part already: the separator the seller types
    // there would move it on past that part.
    if (separator && movedOn_) {
        movedOn_ = false;
        event->accept();
        return;
    }
    const Section before = currentSection();
    if (separator && typed != QLatin1String("-")) {
        // The box moves on only at the separator it shows.
        QKeyEvent dash(event->type(), Qt::Key_Minus, event->modifiers(), QStringLiteral("-"));
        QDateEdit::keyPressEvent(&dash);
        event->setAccepted(dash.isAccepted());
    } else {
        QDateEdit::keyPressEvent(event);
    }
    movedOn_ = digit && currentSection() != before;
}
