// A part of a status bar that never cuts a text in the middle of a character: a text too long for the
// part ends in "…" and the whole text shows as the tooltip.
#pragma once

#include <QLabel>

class StatusLabel : public QLabel {
    Q_OBJECT

public:
    explicit StatusLabel(const QString &text, QWidget *parent = nullptr);

    // The text as it is drawn: the whole text, or its start followed by "…".
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
