// The customer list's model: cells as the list shows them, titles with the sort arrow, whole-list replaces.
#include "AppTestSupport.h"

#include "app/CustomerListModel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace kelvane::test {
namespace {

// Counts the model tester's complaints, which it reports as warnings.
class TesterComplaints {
public:
    TesterComplaints() { previous_ = qInstallMessageHandler(&TesterComplaints::handle); }
    ~TesterComplaints() { qInstallMessageHandler(previous_); }
    static int count() { return count_; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtWarningMsg && text.contains(QStringLiteral("FAIL!")))
            ++count_;
    }
    static inline int count_ = 0;
    QtMessageHandler previous_;
};

CustomerRow customer(std::int64_t id, std::string ww, std::string yn, std::string bs = {})
{
    CustomerRow row;
    row.id = id;
    row.qq = std::to_string(id * 111);
    row.ww = std::move(ww);
    row.zfb = "pay@" + row.ww;
    row.tel = "1380000000" + std::to_string(id % 10);
    row.xm = "张三";
    row.wx = "wx_" + row.ww;
    row.yn = std::move(yn);
    row.bs = std::move(bs);
    return row;
}

std::vector<std::string> rowCells(const CustomerListModel &model, int row)
{
    std::vector<std::string> cells;
    for (int column = 0; column < model.columnCount(); ++column)
        cells.push_back(s(model.index(row, column).data().toString()));
    return cells;
}

TEST(CustomerListModel, cellsShowTheRowsAsTheListShowsThem)
{
    CustomerListModel model;
    TesterComplaints complaints;
    const int before = TesterComplaints::count();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.setRows({customer(9, "alice", "true", "老客户"), customer(7, "bob", ""), customer(5, "carol", "false")});

    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 10);
    EXPECT_EQ(rowCells(model, 0), (std::vector<std::string>{"9", "1", "999", "alice", "pay@alice", "13800000009",
                                                            "张三", "wx_alice", "是", "老客户"}));
    EXPECT_EQ(rowCells(model, 1)[1], "2");
    EXPECT_EQ(rowCells(model, 1)[8], "-");
    EXPECT_EQ(rowCells(model, 2)[8], "-");
    EXPECT_FALSE(model.index(0, 3).flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(model.index(3, 0).isValid());
    EXPECT_EQ(TesterComplaints::count(), before);
}

TEST(CustomerListModel, replacingAllRowsResetsTheModelOnce)
{
    CustomerListModel model;
    TesterComplaints complaints;
    const int before = TesterComplaints::count();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    std::vector<CustomerRow> many;
    for (std::int64_t id = 50000; id > 0; --id)
        many.push_back(customer(id, "buyer" + std::to_string(id), ""));
    model.setRows(std::move(many));
    EXPECT_EQ(model.rowCount(), 50000);
    EXPECT_EQ(s(model.index(49999, 1).data().toString()), "50000");
    EXPECT_EQ(s(model.index(49999, 3).data().toString()), "buyer1");
    model.setRows({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(TesterComplaints::count(), before);
}

TEST(CustomerListModel, titlesCarryTheSortArrowAndTellTheHeader)
{
    CustomerListModel model;
    TesterComplaints complaints;
    const int before = TesterComplaints::count();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy changes(&model, &QAbstractItemModel::headerDataChanged);
    EXPECT_EQ(s(model.headerData(5, Qt::Horizontal).toString()), "手机");

    std::array<std::string, kCustomerListColumnCount> titles;
    for (std::size_t i = 0; i < titles.size(); ++i)
        titles[i] = kCustomerListTitles[i];
    titles[5] = "手机 ↑";
    model.setTitles(titles);
    EXPECT_EQ(s(model.headerData(5, Qt::Horizontal).toString()), "手机 ↑");
    EXPECT_EQ(s(model.headerData(3, Qt::Horizontal).toString()), "淘宝账号");
    EXPECT_EQ(changes.count(), 1);
    model.setTitles(titles); // the same titles again change nothing
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(TesterComplaints::count(), before);
}

} // namespace
} // namespace kelvane::test
