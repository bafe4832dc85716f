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

    // Keeps the part at least `width` wide; a longer text widens it, up to half of the status bar, so
    // that a wider window shows it whole and the other part keeps its room. While the text of `neighbour`
    // (the part that takes the rest of the bar) does not fit, this part gives it what its own text leaves
    // free of that width: the counts of a running import stay readable beside the progress bar.
    void setDesignedWidth(int width, const QLabel *neighbour = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int ownWidth() const;
    int fittedWidth() const;
    // Asks the bar for a new layout when the width this part wants has changed.
    void refit();

    int designedWidth_ = 0;
    const QLabel *neighbour_ = nullptr;
    int lastWidth_ = -1;
};
