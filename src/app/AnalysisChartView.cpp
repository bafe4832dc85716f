#include "app/AnalysisChartView.h"

#include "stats/AnalysisChartRows.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFontMetrics>
#include <QGraphicsSimpleTextItem>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

// What a value label takes beyond its text along the bar: the label's margins and its gap to the bar top.
constexpr int kValueLabelPadding = 16;

// A top of the value axis on a round step, above the largest bar by at least `labelShare` of the axis: the
// share of the plot's height its value label takes, written across or upwards.
std::pair<double, int> valueScale(std::int64_t largest, double labelShare)
{
    const double bar = static_cast<double>(largest);
    const double wanted = std::max({5.0, bar * 1.15, bar / (1.0 - std::clamp(labelShare, 0.0, 0.5))});
    const double rough = wanted / 5.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = magnitude;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * magnitude;
        if (step >= rough)
            break;
    }
    step = std::max(1.0, step);
    const double top = std::ceil(wanted / step) * step;
    return {top, static_cast<int>(std::lround(top / step)) + 1};
}

// A keyword written top to bottom; a long one keeps its first characters and a vertical ellipsis.
QString stackedText(const QString &keyword)
{
    constexpr qsizetype kMaxLines = 6;
    const QList<uint> characters = keyword.toUcs4();
    QStringList lines;
    for (qsizetype i = 0; i < characters.size() && i < kMaxLines; ++i) {
        const char32_t c = characters[i];
        lines.append(i == kMaxLines - 1 && characters.size() > kMaxLines ? QString::fromUtf8("︙")
                                                                         : QString::fromUcs4(&c, 1));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// The chart is handed to the base at once: a chart set later would leave the base's own default one behind.
AnalysisChartView::AnalysisChartView(QWidget *parent) : QChartView(new QChart, parent)
{
    setRenderHint(QPainter::Antialiasing);
    QChart *chart = this->chart();
    chart->setTitle(QString::fromUtf8("柱状图"));
    QFont titleFont = chart->titleFont();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() + 2);
    chart->setTitleFont(titleFont);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->setMargins(QMargins(4, 4, 4, 4));

    series_ = new QBarSeries;
    series_->setLabelsVisible(true);
    series_->setLabelsFormat(QStringLiteral("@value"));
    // Counts are whole numbers: written in full ("1000000", not "1e+06") up to the largest a count can be.
    series_->setLabelsPrecision(19);
    series_->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series_->setBarWidth(0.7);
    chart->addSeries(series_);

    categories_ = new QBarCategoryAxis;
    categories_->setTitleVisible(false);
    chart->addAxis(categories_, Qt::AlignBottom);
    series_->attachAxis(categories_);
    values_ = new QValueAxis;
    values_->setLabelFormat(QStringLiteral("%d"));
    values_->setRange(0, 5);
    values_->setTickCount(6);
    chart->addAxis(values_, Qt::AlignLeft);
    series_->attachAxis(values_);

    // An empty chart still names its series.
    auto *set = new QBarSet(QString::fromUtf8("销售金额"));
    set->setColor(Qt::red);
    set->setLabelColor(Qt::black);
    series_->append(set);

    stackedFont_ = categories_->labelsFont();
    stackedFont_.setPixelSize(12);
    note_ = new QGraphicsSimpleTextItem(chart);
    note_->setVisible(false);
    connect(chart, &QChart::plotAreaChanged, this, [this] {
        // A lower plot leaves less room above the bars for their values.
        fitValueAxis();
        placeLabels();
    });
}

QBarSet *AnalysisChartView::barSet() const
{
    return series_->count() > 0 ? series_->barSets().front() : nullptr;
}

QString AnalysisChartView::note() const
{
    return note_->isVisible() ? note_->text() : QString();
}

QStringList AnalysisChartView::keywordLabels() const
{
    if (stackedLabels_.isEmpty())
        return categories_->categories();
    QStringList labels;
    for (const QGraphicsSimpleTextItem *label : stackedLabels_)
        labels.append(label->text());
    return labels;
}

void AnalysisChartView::showRows(const std::vector<kelvane::AnalysisResultRow> &rows)
{
    const std::vector<std::size_t> plotted = kelvane::chartRowIndices(rows);
    QList<qreal> values;
    keywords_.clear();
    std::int64_t largest = 0;
    for (const std::size_t index : plotted) {
        values.append(static_cast<qreal>(rows[index].count));
        // Two rows may not share a category: a repeated label would merge their bars.
        keywords_.append(qs(rows[index].keyword));
        largest = std::max(largest, rows[index].count);
    }
    widestValue_ = static_cast<int>(std::to_string(largest).size());

    QBarSet *set = barSet();
    set->remove(0, set->count());
    categories_->clear();
    // Labels take the angle in force when they are made: it is set for the new values first.
    fitValueLabels();
    set->append(values);

    largest_ = largest;
    fitValueAxis();
    const QString note = qs(kelvane::chartNote(rows.size(), plotted.size()));
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
    fitLabels();
}

void AnalysisChartView::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    fitLabels();
}

void AnalysisChartView::fitLabels()
{
    if (keywords_ != categories_->categories()) {
        categories_->clear();
        categories_->append(keywords_);
    }
    const qreal slot = barSlot();
    const QFontMetrics labelFont(categories_->labelsFont());
    int widestKeyword = 0;
    for (const QString &keyword : keywords_)
        widestKeyword = std::max(widestKeyword, labelFont.horizontalAdvance(keyword));
    // The axis cuts a label wider than its bar (less its padding) to "...": such keywords are written top to
    // bottom under their bars instead, one character a line, as Chinese is written in narrow places.
    const bool stacked = !keywords_.isEmpty() && widestKeyword + 12 > slot;
    categories_->setLabelsVisible(!stacked);
    qDeleteAll(stackedLabels_);
    stackedLabels_.clear();
    int lines = 0;
    if (stacked) {
        for (const QString &keyword : keywords_) {
            const QString text = stackedText(keyword);
            lines = std::max(lines, static_cast<int>(text.count(QLatin1Char('\n'))) + 1);
            auto *label = new QGraphicsSimpleTextItem(text, chart());
            label->setFont(stackedFont_);
            stackedLabels_.append(label);
        }
    }
    const int band = stacked ? lines * QFontMetrics(stackedFont_).lineSpacing() + 6 : 0;
    const int noteHeight = note_->isVisible() ? QFontMetrics(note_->font()).height() + 2 : 0;
    chart()->setMargins(QMargins(4, 4, 4, 4 + band + noteHeight));
    placeLabels();

    fitValueLabels();
}

qreal AnalysisChartView::barSlot() const
{
    // The room of one bar: the plot area shared by the bars (before the first layout, the view's width).
    const qreal plotWidth = chart()->plotArea().width() > 0 ? chart()->plotArea().width() : width() - 80.0;
    return plotWidth / std::max<qsizetype>(1, keywords_.size());
}

void AnalysisChartView::fitValueLabels()
{
    // Values written upwards when they are wider than their bar. Bars narrower than a line of text would
    // have their values drawn over each other and cut at the ends of the plot: the list below gives them.
    const QFontMetrics valueFont(series_->barSets().front()->labelFont());
    const int valueWidth = valueFont.horizontalAdvance(QString(widestValue_, QLatin1Char('8')));
    const qreal slot = barSlot();
    series_->setLabelsVisible(valueFont.height() <= slot);
    const qreal angle = valueWidth + 2 > slot * 0.9 ? -90 : 0;
    if (angle == series_->labelsAngle())
        return;
    series_->setLabelsAngle(angle);
    fitValueAxis();
    // Labels already drawn keep the angle they were made with: the bars are put in again.
    QBarSet *set = barSet();
    QList<qreal> values;
    for (int i = 0; i < set->count(); ++i)
        values.append(set->at(i));
    set->remove(0, set->count());
    set->append(values);
}

void AnalysisChartView::fitValueAxis()
{
    const QFontMetrics valueFont(series_->barSets().front()->labelFont());
    const int textLength = series_->labelsAngle() != 0
                               ? valueFont.horizontalAdvance(QString(widestValue_, QLatin1Char('8')))
                               : valueFont.height();
    // Before the first layout the plot is about the view less the title, legend and axes.
    const qreal plotHeight = chart()->plotArea().height() > 0 ? chart()->plotArea().height() : height() - 120.0;
    const double labelShare = plotHeight > 0 ? (textLength + kValueLabelPadding) / plotHeight : 0.5;
    const auto [top, ticks] = valueScale(largest_, labelShare);
    if (values_->max() == top)
        return;
    values_->setRange(0, top);
    values_->setTickCount(std::min(ticks, 11));
}

void AnalysisChartView::placeLabels()
{
    const QRectF plot = chart()->plotArea();
    for (qsizetype i = 0; i < stackedLabels_.size(); ++i) {
        QGraphicsSimpleTextItem *label = stackedLabels_[i];
        const qreal x = chart()->mapToPosition(QPointF(static_cast<qreal>(i), 0), series_).x();
        label->setPos(x - label->boundingRect().width() / 2, plot.bottom() + 4);
    }
    const QRectF whole = chart()->rect();
    const QRectF noteRect = note_->boundingRect();
    note_->setPos(plot.center().x() - noteRect.width() / 2, whole.bottom() - noteRect.height() - 4);
}
