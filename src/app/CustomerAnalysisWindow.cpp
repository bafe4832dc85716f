#include "app/CustomerAnalysisWindow.h"

#include "app/ValueDaysDialog.h"
#include "app/WindowPlacement.h"
#include "list/ListSearch.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "state/ValueDays.h"
#include "text/AmountText.h"
#include "text/CalendarDay.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 660;

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

const char *const kColumns[] = {"客户分组", "客户数", "占全部客户", "消费总额（元）", "占全部消费"};

std::string percentOf(double part, double whole)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", whole > 0 ? 100.0 * part / whole : 0.0);
    return text;
}

double shareOf(double part, double whole)
{
    return whole > 0 ? std::round(1000.0 * part / whole) / 10.0 : 0.0;
}

// A group's name under its bars: without the closing "客户" every name fits its slot at the designed size.
QString chartLabel(const std::string &group)
{
    const QString name = qs(group);
    return name.endsWith(QString::fromUtf8("客户")) ? name.chopped(2) : name;
}

} // namespace

CustomerAnalysisWindow::CustomerAnalysisWindow(kelvane::AppState &state, kelvane::Host &host, WorkerStarter startWorker,
                                               GroupLister listGroup, QWidget *parent)
    : QWidget(parent, Qt::Window), state_(state), host_(host), startWorker_(std::move(startWorker)),
      listGroup_(std::move(listGroup))
{
    setWindowTitle(qs("客户分析"));
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    caption_ = new QLabel(this);
    caption_->setWordWrap(true);
    top->addWidget(caption_, 1);
    days_ = new QPushButton(qs("设置天数…"), this);
    refresh_ = new QPushButton(qs("刷新"), this);
    top->addWidget(days_);
    top->addWidget(refresh_);
    layout->addLayout(top);

    model_ = new QStandardItemModel(0, static_cast<int>(std::size(kColumns)), this);
    for (int column = 0; column < static_cast<int>(std::size(kColumns)); ++column)
        model_->setHorizontalHeaderItem(column, new QStandardItem(qs(kColumns[column])));
    table_ = new QTableView(this);
    table_->setObjectName(qs("客户分组列表"));
    table_->setModel(model_);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(0, 150);
    for (int column = 1; column < static_cast<int>(std::size(kColumns)); ++column)
        table_->setColumnWidth(column, 160);
    // Nine rows and the header, without a scroll bar.
    const int rowHeight = table_->fontMetrics().height() + 8;
    table_->verticalHeader()->setDefaultSectionSize(rowHeight);
    table_->setFixedHeight(table_->horizontalHeader()->sizeHint().height() + 9 * rowHeight + 2 * table_->frameWidth());
    layout->addWidget(table_);

    buildChart();
    layout->addWidget(chart_, 1);
    auto *hint = new QLabel(qs("双击一行，在主窗口中列出这一组的客户：可以全选、批量操作、导出手机号。"), this);
    layout->addWidget(hint);

    connect(table_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            listRow(index.row());
    });
    connect(refresh_, &QPushButton::clicked, this, &CustomerAnalysisWindow::refresh);
    connect(days_, &QPushButton::clicked, this, [this] {
        if (editValueDays(state_, host_, this))
            refresh();
    });

    resize(kWidth, kHeight);
    centreOverParent(*this);
    refresh();
}

void CustomerAnalysisWindow::buildChart()
{
    auto *chart = new QChart;
    chart->setTitle(qs("各组客户数和消费总额占全部的比例"));
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto *series = new QBarSeries;
    customerShares_ = new QBarSet(qs("客户数占比"));
    spendShares_ = new QBarSet(qs("消费总额占比"));
    customerShares_->setColor(QColor(0x4e, 0x79, 0xa7));
    spendShares_->setColor(QColor(0xe1, 0x57, 0x59));
    for (QBarSet *set : {customerShares_, spendShares_})
        set->setLabelColor(Qt::black);
    series->append(customerShares_);
    series->append(spendShares_);
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value%"));
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    // The two bars of a group stand side by side, each narrower than its value written across: written
    // upwards, the values of two small neighbours are no longer drawn over each other ("0.1%0.1%").
    series->setLabelsAngle(-90);
    chart->addSeries(series);
    auto *groups = new QBarCategoryAxis;
    shareAxis_ = new QValueAxis;
    shareAxis_->setLabelFormat(QStringLiteral("%d%%"));
    shareAxis_->setRange(0, 100);
    chart->addAxis(groups, Qt::AlignBottom);
    chart->addAxis(shareAxis_, Qt::AlignLeft);
    series->attachAxis(groups);
    series->attachAxis(shareAxis_);
    chart_ = new QChartView(chart, this);
    chart_->setRenderHint(QPainter::Antialiasing);
    connect(chart, &QChart::plotAreaChanged, this, &CustomerAnalysisWindow::fitShareAxis);
}

void CustomerAnalysisWindow::fitShareAxis()
{
    // Shares are read against 0 to 100%; a bar too tall to leave room above it for its value written upwards
    // gets one step more, so that its value is drawn whole.
    double tallest = 0;
    for (const QBarSet *set : {customerShares_, spendShares_})
        for (int i = 0; i < set->count(); ++i)
            tallest = std::max(tallest, set->at(i));
    const qreal plotHeight = chart_->chart()->plotArea().height();
    const int valueLength = QFontMetrics(customerShares_->labelFont()).horizontalAdvance(QStringLiteral("100.0%")) + 8;
    const bool roomAbove = plotHeight <= 0 || tallest + 100.0 * valueLength / plotHeight <= 100.0;
    const double top = roomAbove ? 100 : 125;
    if (shareAxis_->max() == top)
        return;
    shareAxis_->setRange(0, top);
    shareAxis_->setTickCount(roomAbove ? 5 : 6);
}

void CustomerAnalysisWindow::refresh()
{
    if (counting_)
        return;
    const kelvane::RecentDays counted{kelvane::localToday(), kelvane::loadValueDays(state_.paths).recent};
    const std::string since = kelvane::recentSince(counted, *counted.days).value_or(counted.asOf);
    counting_ = true;
    refresh_->setEnabled(false);
    caption_->setText(qs("正在统计各组客户，请稍候……"));
    kelvane::CustomerDatabase &database = state_.database;
    // The window lives until its count has handed over its result (a close meanwhile only hides it).
    startWorker_([this, &database, counted, since] {
        const auto report = kelvane::countSegments(database, since);
        QMetaObject::invokeMethod(
            this, [this, report, counted, since] { showReport(report, counted, since); }, Qt::QueuedConnection);
    });
}

void CustomerAnalysisWindow::showReport(const std::optional<kelvane::SegmentReport> &report,
                                        const kelvane::RecentDays &counted, const std::string &since)
{
    counting_ = false;
    refresh_->setEnabled(true);
    model_->setRowCount(0);
    customerShares_->remove(0, customerShares_->count());
    spendShares_->remove(0, spendShares_->count());
    if (!report) {
        caption_->setText(qs("统计失败：数据库读取失败。"));
        host_.message("记录集没打开！", kelvane::MessageStyle::Ok, "提示");
        emit countShown();
        if (closeWhenIdle_)
            close();
        return;
    }
    counted_ = counted;
    countedAverage_ = report->averageSpend;
    caption_->setText(qs(kelvane::segmentReportCaption(counted.asOf, since, *report)));
    double allSpend = 0;
    for (const kelvane::SegmentLine &line : report->lines)
        allSpend += line.spend;
    QStringList groups;
    for (const kelvane::SegmentLine &line : report->lines) {
        QList<QStandardItem *> cells = {
            new QStandardItem(qs(line.name)),
            new QStandardItem(QString::number(line.customers)),
            new QStandardItem(qs(kelvane::customerShareText(line.customers, report->allCustomers))),
            new QStandardItem(qs(kelvane::formatAmount(line.spend))),
            new QStandardItem(qs(percentOf(line.spend, allSpend))),
        };
        for (int column = 1; column < cells.size(); ++column)
            cells[column]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model_->appendRow(cells);
        groups.append(chartLabel(line.name));
        customerShares_->append(
            shareOf(static_cast<double>(line.customers), static_cast<double>(report->allCustomers)));
        spendShares_->append(shareOf(line.spend, allSpend));
    }
    fitShareAxis();
    auto *axis = qobject_cast<QBarCategoryAxis *>(chart_->chart()->axes(Qt::Horizontal).value(0));
    if (axis) {
        axis->clear();
        axis->append(groups);
    }
    emit countShown();
    if (closeWhenIdle_)
        close();
}

void CustomerAnalysisWindow::listRow(int row)
{
    const QModelIndex name = model_->index(row, 0);
    if (name.isValid())
        listGroup_(name.data().toString().toStdString(), counted_, countedAverage_);
}

void CustomerAnalysisWindow::closeEvent(QCloseEvent *event)
{
    if (counting_) {
        closeWhenIdle_ = true;
        hide();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
