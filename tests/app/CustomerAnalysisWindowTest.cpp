// "客户分析": its table and chart of the segments as of today, the days dialog, and the main window's button,
// whose double-clicked row lists that group in the main list.
#include "AppTestSupport.h"
#include "WindowTestHost.h"

#include "app/Commands.h"
#include "app/CustomerAnalysisWindow.h"
#include "app/CustomerListModel.h"
#include "app/MainWindow.h"
#include "app/ValueDaysDialog.h"
#include "state/ValueDays.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QDialogButtonBox>
#include <QGraphicsRectItem>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QThreadPool>
#include <QToolButton>

namespace kelvane::test {
namespace {

std::string daysAgo(int days)
{
    return s(QDate::currentDate().addDays(-days).toString(QStringLiteral("yyyy-MM-dd"))) + " 10:00:00";
}

// As of today with R = 90: vip bought twice lately and spent most; fresh once lately; faded twice long ago;
// two customers have no orders. The average spend is (300 + 100 + 50) / 3 = 150.
void addBuyers(TestApp &app)
{
    for (const char *ww : {"vip", "fresh", "faded", "nobody1", "nobody2"})
        app.addCustomer(ww);
    app.addOrder("vip", "V1", 100, daysAgo(10));
    app.addOrder("vip", "V2", 200, daysAgo(400));
    app.addOrder("fresh", "F1", 100, daysAgo(3));
    app.addOrder("faded", "D1", 25, daysAgo(300));
    app.addOrder("faded", "D2", 25, daysAgo(200));
}

std::vector<std::string> tableRow(QStandardItemModel &model, int row)
{
    std::vector<std::string> cells;
    for (int column = 0; column < model.columnCount(); ++column)
        cells.push_back(s(model.index(row, column).data().toString()));
    return cells;
}

class CustomerAnalysisWindowTest : public testing::Test {
protected:
    TestApp app;
    QThreadPool workers;
    std::vector<std::string> listed;
    RecentDays listedAsOf;
    double listedAverage = 0;

    void TearDown() override { workers.waitForDone(); }

    std::unique_ptr<CustomerAnalysisWindow> open()
    {
        auto window = std::make_unique<CustomerAnalysisWindow>(
            app.state, app.host, [this](std::function<void()> routine) { workers.start(std::move(routine)); },
            [this](const std::string &group, const RecentDays &counted, double averageSpend) {
                listed.push_back(group);
                listedAsOf = counted;
                listedAverage = averageSpend;
            });
        window->show();
        EXPECT_TRUE(waitUntil([&] { return !window->isCounting(); }));
        return window;
    }
};

TEST_F(CustomerAnalysisWindowTest, showsEachGroupsCustomersShareAndSpendAsATableAndAChart)
{
    addBuyers(app);
    const auto window = open();
    QAbstractItemModelTester tester(window->tableModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    EXPECT_EQ(s(window->windowTitle()), "客户分析");
    QStandardItemModel &model = *window->tableModel();
    ASSERT_EQ(model.rowCount(), 9);
    EXPECT_EQ(s(model.headerData(3, Qt::Horizontal).toString()), "消费总额（元）");
    EXPECT_EQ(tableRow(model, 0), (std::vector<std::string>{"重要价值客户", "1", "20.00%", "300", "66.67%"}));
    EXPECT_EQ(tableRow(model, 5), (std::vector<std::string>{"一般发展客户", "1", "20.00%", "100", "22.22%"}));
    EXPECT_EQ(tableRow(model, 6), (std::vector<std::string>{"一般保持客户", "1", "20.00%", "50", "11.11%"}));
    EXPECT_EQ(tableRow(model, 8), (std::vector<std::string>{"无订单客户", "2", "40.00%", "0", "0.00%"}));
    ASSERT_EQ(window->customerShares()->count(), 9);
    EXPECT_EQ(window->customerShares()->at(0), 20.0);
    EXPECT_EQ(window->spendShares()->at(0), 66.7);
    EXPECT_EQ(window->customerShares()->at(8), 40.0);
    const std::string caption = s(window->caption()->text());
    EXPECT_NE(caption.find("截至 " + s(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))), std::string::npos)
        << caption;
    EXPECT_NE(caption.find("平均消费 150.00 元"), std::string::npos) << caption;

    // A double click lists the group in the main window, as it was counted.
    window->table()->doubleClicked(model.index(6, 2));
    EXPECT_EQ(listed, std::vector<std::string>{"一般保持客户"});
    EXPECT_EQ(listedAsOf.asOf, s(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    EXPECT_EQ(listedAsOf.days, 90);
    EXPECT_EQ(listedAverage, 150);
}

// The values the chart draws beside its bars, each where it is drawn in the scene; "cut: VALUE" for one that
// the chart's clip cuts.
std::vector<std::pair<std::string, QRectF>> drawnValues(CustomerAnalysisWindow &window)
{
    // The values are drawn by the item that draws the bars; the axes draw their steps apart.
    QChartView &chart = *window.chart();
    QGraphicsItem *bars = nullptr;
    for (QGraphicsItem *item : chart.scene()->items()) {
        auto *bar = dynamic_cast<QGraphicsRectItem *>(item);
        if (bar && bar->brush().color() == window.customerShares()->color() && bar->parentItem())
            bars = bar->parentItem();
    }
    std::vector<std::pair<std::string, QRectF>> drawn;
    for (QGraphicsItem *item : chart.scene()->items()) {
        auto *text = dynamic_cast<QGraphicsTextItem *>(item);
        if (!text || !bars || text->parentItem() != bars || !text->isVisible() || text->toPlainText().isEmpty())
            continue;
        const qreal margin = text->document()->documentMargin();
        const QRectF ink = text->mapRectToScene(text->boundingRect().adjusted(margin, margin, -margin, -margin));
        const QRectF visible =
            text->isClipped() ? text->mapRectToScene(text->clipPath().boundingRect()) : chart.scene()->sceneRect();
        drawn.emplace_back((visible.contains(ink) ? "" : "cut: ") + s(text->toPlainText()), ink);
    }
    return drawn;
}

// Two small bars side by side had their values drawn over each other ("0.1%0.1%"), and a bar of 100% would
// have its value cut at the top: every value is drawn whole, apart from the others.
TEST_F(CustomerAnalysisWindowTest, everyShareIsDrawnWholeAndApartFromItsNeighbours)
{
    addBuyers(app);
    for (const bool wholeRegisterInOneGroup : {false, true}) {
        if (wholeRegisterInOneGroup) {
            ASSERT_TRUE(app.db().execute("DELETE FROM vexa_com WHERE ww <> 'vip'"));
            ASSERT_TRUE(app.db().execute("DELETE FROM main_vexa WHERE ww <> 'vip'"));
        }
        const auto window = open();
        settle(100);
        const auto drawn = drawnValues(*window);
        ASSERT_FALSE(drawn.empty());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_FALSE(drawn[i].first.starts_with("cut: ")) << drawn[i].first;
            for (std::size_t j = i + 1; j < drawn.size(); ++j)
                EXPECT_FALSE(drawn[i].second.intersects(drawn[j].second))
                    << drawn[i].first << " over " << drawn[j].first << " (" << wholeRegisterInOneGroup << ")";
        }
    }
}

// New days count at once: with R = 5 days, vip's last trade ten days ago is no longer recent.
TEST_F(CustomerAnalysisWindowTest, theDaysDialogSavesTheSettingsAndTheCountFollowsThem)
{
    addBuyers(app);
    const auto window = open();
    const auto answering = onNextModal<ValueDaysDialog>([](ValueDaysDialog *dialog) {
        EXPECT_EQ(dialog->dormantBox()->value(), 180);
        EXPECT_EQ(dialog->freshBox()->value(), 30);
        EXPECT_EQ(dialog->recentBox()->value(), 90);
        dialog->recentBox()->setValue(5);
        dialog->accept();
    });
    window->daysButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !window->isCounting() && window->tableModel()->rowCount() == 9; }));

    EXPECT_EQ(loadValueDays(app.state.paths).recent, 5);
    EXPECT_EQ(s(window->tableModel()->index(0, 1).data().toString()), "0");
    EXPECT_EQ(s(window->tableModel()->index(2, 1).data().toString()), "1"); // 重要保持客户
}

// The toolbar's 客户分析 opens the window; its double click shows the group in the main list, every command
// of which then works on it.
TEST(CustomerAnalysisCommand, aDoubleClickedGroupIsWhatTheMainListShows)
{
    TestApp app;
    addBuyers(app);
    WindowTestHost host;
    MainWindow window(app.state, &host);
    host.attach(window);
    connectAllCommands(window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(
        waitUntil([&] { return window.qtHost().isListFillIdle() && window.customerListModel()->rowCount() == 5; }));

    window.toolbarButton(q("客户分析"))->click();
    QPointer<CustomerAnalysisWindow> analysis = window.findChild<CustomerAnalysisWindow *>();
    ASSERT_FALSE(analysis.isNull());
    ASSERT_TRUE(waitUntil([&] { return !analysis->isCounting() && analysis->tableModel()->rowCount() == 9; }));
    analysis->listRow(8);
    ASSERT_TRUE(waitUntil([&] {
        return window.qtHost().isListFillIdle() && s(window.statusText(0)).starts_with("无订单客户：共 2 个");
    }));
    EXPECT_EQ(window.customerListModel()->rowCount(), 2);
    EXPECT_TRUE(window.menuAction(q("无订单客户"))->isChecked());

    // A big spender since the count raises the average to 2612.5, yet the group double-clicked is what the
    // table counted in it.
    app.addCustomer("whale");
    app.addOrder("whale", "W1", 10000, daysAgo(1));
    analysis->listRow(0);
    ASSERT_TRUE(waitUntil(
        [&] { return window.qtHost().isListFillIdle() && s(window.statusText(0)).starts_with("重要价值客户（"); }));
    EXPECT_EQ(window.customerListModel()->rowCount(), 1);
    EXPECT_EQ(s(window.customerListModel()->index(0, 3).data().toString()), "vip");
    // No view item is checked while a segment is listed.
    for (const char *item : {"所有客户", "回头客", "无订单客户"})
        EXPECT_FALSE(window.menuAction(q(item))->isChecked()) << item;
    analysis->close();
}

} // namespace
} // namespace kelvane::test
