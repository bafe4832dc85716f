// A date box a seller can type into: a plain click selects the part of the date under it (year, month or day),
// so that digits typed next replace that part, as a double click does in a plain date box, and a whole date
// typed over the selected text ("2024-12-03", "2024/12/3" or "20241203") is taken; the arrows, the mouse
// wheel and the calendar work as before.
#pragma once

#include <QDateEdit>

class DayBox : public QDateEdit {
    Q_OBJECT

public:
    explicit DayBox(QDate date, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The last digit typed filled its part and the box moved on to the next part by itself.
    bool movedOn_ = false;
};
