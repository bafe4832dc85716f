// "客户分析": the customers of the eight RFM segments and those without an order, as of today: how many, their
// share of all customers, their spend and its share, as a table and a bar chart of the two shares. A double
// click on a row lists that group in the main window's list. The counting runs on a worker.
#pragma once

#include "list/CustomerSegments.h"
#include "list/ListSearch.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QBarSet;
class QChartView;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QValueAxis;

namespace kelvane {
struct AppState;
class Host;
} // namespace kelvane

class CustomerAnalysisWindow : public QWidget {
    Q_OBJECT

public:
    using WorkerStarter = std::function<void(std::function<void()>)>;
    // Lists a group (a segment's name or kNoOrdersGroup) in the main window's list, as the window counted it:
    // as of that day with those days, its valuable customers those spending at least that average.
    using GroupLister =
        std::function<void(const std::string &group, const kelvane::RecentDays &counted, double averageSpend)>;

    CustomerAnalysisWindow(kelvane::AppState &state, kelvane::Host &host, WorkerStarter startWorker,
                           GroupLister listGroup, QWidget *parent = nullptr);

    QTableView *table() const { return table_; }
    QStandardItemModel *tableModel() const { return model_; }
    QChartView *chart() const { return chart_; }
    QBarSet *customerShares() const { return customerShares_; }
    QBarSet *spendShares() const { return spendShares_; }
    QLabel *caption() const { return caption_; }
    QPushButton *refreshButton() const { return refresh_; }
    QPushButton *daysButton() const { return days_; }
    bool isCounting() const { return counting_; }

    // Counts the segments again as of today.
    void refresh();
    // Lists the group of a table row in the main window.
    void listRow(int row);

signals:
    // A count ended and its numbers are in the table and the chart.
    void countShown();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildChart();
    void fitShareAxis();
    void showReport(const std::optional<kelvane::SegmentReport> &report, const kelvane::RecentDays &counted,
                    const std::string &since);

    kelvane::AppState &state_;
    kelvane::Host &host_;
    WorkerStarter startWorker_;
    GroupLister listGroup_;
    bool counting_ = false;
    // What the table shows was counted as of this and with this average.
    kelvane::RecentDays counted_;
    double countedAverage_ = 0;
    bool closeWhenIdle_ = false;

    QLabel *caption_ = nullptr;
    QPushButton *days_ = nullptr;
    QPushButton *refresh_ = nullptr;
    QTableView *table_ = nullptr;
    QStandardItemModel *model_ = nullptr;
    QChartView *chart_ = nullptr;
    QBarSet *customerShares_ = nullptr;
    QBarSet *spendShares_ = nullptr;
    QValueAxis *shareAxis_ = nullptr;
};
