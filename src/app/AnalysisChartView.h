// The statistics window's bar chart: title "柱状图", one red series "销售金额" with each bar's value on it and
// the keyword under it. A long result is plotted as its largest rows, with a note under the chart saying so.
#pragma once

#include "stats/OrderAnalysis.h"

#include <QChartView>
#include <QFont>

#include <vector>

class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QGraphicsSimpleTextItem;
class QValueAxis;

class AnalysisChartView : public QChartView {
    Q_OBJECT

public:
    explicit AnalysisChartView(QWidget *parent = nullptr);

    void showRows(const std::vector<kelvane::AnalysisResultRow> &rows);

    QBarSeries *series() const { return series_; }
    // The plotted bars, or nullptr before the first result.
    QBarSet *barSet() const;
    QValueAxis *valueAxis() const { return values_; }
    // What the chart says under its bars when rows are left out; empty otherwise.
    QString note() const;
    // The keyword under each plotted bar as written there (top to bottom, one character a line, when the
    // bars are too narrow for it written across).
    QStringList keywordLabels() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitLabels();
    void placeLabels();
    qreal barSlot() const;
    void fitValueLabels();
    // The value axis's top, with room above the tallest bar for its value label.
    void fitValueAxis();

    QBarSeries *series_ = nullptr;
    QBarCategoryAxis *categories_ = nullptr;
    QValueAxis *values_ = nullptr;
    QStringList keywords_;
    QFont stackedFont_;
    QList<QGraphicsSimpleTextItem *> stackedLabels_;
    QGraphicsSimpleTextItem *note_ = nullptr;
    int widestValue_ = 0; // digits of the largest value
    std::int64_t largest_ = 0;
};
