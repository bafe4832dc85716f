// A part of a status bar that shows its whole text: a text too long for the part's width goes on over a second
// line (the bar grows while it must), breaking between words or characters, never inside a number or a
// character. Only a text too long for two lines ends in "…", with the whole text as the tooltip.
#pragma once

#include <QLabel>

class StatusLabel : public QLabel {
    Q_OBJECT

public:
    explicit StatusLabel(const QString &text, QWidget *parent = nullptr);

    // The most lines a text takes before it is cut.
    static constexpr int kMaxLines = 2;

    // The text as it is drawn, its lines joined: the whole text, or its start followed by "…".
    QString shownText() const;
    // The lines as they are drawn.
    QStringList shownLines() const;

    // Keeps the part at least `width` wide; a longer text widens it, up to half of the status bar, so
    // that a wider window shows it whole and the other part keeps its room. While the text of `neighbour`
    // (the part that takes the rest of the bar) does not fit, this part gives it what its own text leaves
    // free of that width: the counts of a running import stay readable beside the progress bar.
    void setDesignedWidth(int width, const QLabel *neighbour = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The lines of the text in `width` pixels of text.
    QStringList linesIn(int width) const;
    int heightOfLines(int lines) const;
    int ownWidth() const;
    int fittedWidth() const;
    // Asks the bar for a new layout when the width this part wants has changed.
    void refit();

    int designedWidth_ = 0;
    const QLabel *neighbour_ = nullptr;
    int lastWidth_ = -1;
    int lastLines_ = 1;
};
