// The customer list's model: cells as the list shows them, pages read by id, titles with the sort arrow.
#include "AppTestSupport.h"

#include "app/CustomerListModel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <algorithm>
#include <map>
#include <memory>

namespace kelvane::test {
namespace {

// Counts the model tester's complaints, which it reports as warnings.
class TesterComplaints {
public:
    // Qt has one message handler for the whole process, and installing a new one returns the old,
    // which is kept so the destructor can put it back. Create this before the model tester, whose
    // constructor already runs checks.
    TesterComplaints() { previous_ = qInstallMessageHandler(&TesterComplaints::handle); }
    ~TesterComplaints() { qInstallMessageHandler(previous_); }
    // The count is static and nothing resets it, so a test notes it at the start and compares at
    // the end.
    static int count() { return count_; }

private:
    // Static because Qt takes a plain function pointer here. Messages are not passed on to the
    // previous handler, so other Qt output is silent while an instance lives.
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtWarningMsg && text.contains(QStringLiteral("FAIL!")))
            ++count_;
    }
    static inline int count_ = 0;
    QtMessageHandler previous_;
};

// Derives the remaining texts from the id and name: id 9 with "alice" gives qq "999", zfb
// "pay@alice", tel "13800000009" and wx "wx_alice". Orders, spend and last trade keep their
// defaults.
CustomerRow customer(std::int64_t id, std::string ww, std::string yn, std::string bs = {})
{
    CustomerRow row;
    row.id = id;
    row.qq = std::to_string(id * 111);
    row.ww = std::move(ww);
    // Reads row.ww, because the parameter was moved from in the line above.
    row.zfb = "pay@" + row.ww;
    row.tel = "1380000000" + std::to_string(id % 10);
    row.xm = "张三";
    row.wx = "wx_" + row.ww;
    row.yn = std::move(yn);
    row.bs = std::move(bs);
    return row;
}

// Reads through data() as a view does, so on a paged model this also asks for the row's page if it
// is not there yet.
std::vector<std::string> rowCells(const CustomerListModel &model, int row)
{
    std::vector<std::string> cells;
    for (int column = 0; column < model.columnCount(); ++column)
        cells.push_back(s(model.index(row, column).data().toString()));
    return cells;
}

// Stored customers and the page reads the model asks for, answered when the test says so.
class FakeStore {
public:
    void add(const CustomerRow &row) { rows_[row.id] = row; }
    void remove(std::int64_t id) { rows_.erase(id); }

    // The reader only queues what the model asks for, which lets a test look at the model between
    // request and answer. Store and model hold pointers to each other, so both must live while
    // pages are read.
    void attach(CustomerListModel &model)
    {
        model_ = &model;
        model.setPageReader([this](std::uint64_t list, int page, std::vector<std::int64_t> ids) {
            requests_.push_back({list, page, std::move(ids)});
        });
    }

    std::size_t pending() const { return requests_.size(); }
    // Counts answered requests only: a page is noted in deliver(), not when the model asks for it.
    int requestsOf(int page) const
    {
        return static_cast<int>(std::count(pagesAsked_.begin(), pagesAsked_.end(), page));
    }

    // Answers every request as readCustomersById does: the stored customers of its ids, in their order.
    void deliver()
    {
        // The queue is taken out first, so a request the model makes while it receives a page goes
        // into the emptied queue and waits for the next deliver() instead of changing the vector
        // being walked.
        auto requests = std::move(requests_);
        requests_.clear();
        for (const Request &request : requests) {
            pagesAsked_.push_back(request.page);
            std::vector<CustomerRow> found;
            for (const std::int64_t id : request.ids) {
                // A removed customer is left out, so fewer rows than ids may come back. The number
                // of ids asked for is passed along with them.
                if (const auto row = rows_.find(id); row != rows_.end())
                    found.push_back(row->second);
            }
            model_->pageRead(request.list, request.page, request.ids.size(), found);
        }
    }

private:
    struct Request {
        std::uint64_t list;
        int page;
        std::vector<std::int64_t> ids;
    };
    std::map<std::int64_t, CustomerRow> rows_;
    std::vector<Request> requests_;
    std::vector<int> pagesAsked_;
    CustomerListModel *model_ = nullptr;
};

std::shared_ptr<const std::vector<std::int64_t>> idList(std::vector<std::int64_t> ids)
{
    return std::make_shared<const std::vector<std::int64_t>>(std::move(ids));
}

TEST(CustomerListModel, cellsShowTheRowsAsTheListShowsThem)
{
    CustomerListModel model;
    TesterComplaints complaints;
    const int before = TesterComplaints::count();
    // Warning mode makes the tester log a broken model rule instead of aborting, and
    // TesterComplaints counts it. It checks at once and again on the model's signals.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    std::vector<CustomerRow> rows = {customer(9, "alice", "true", "老客户"), customer(7, "bob", ""),
                                     customer(5, "carol", "false")};
    rows[0].orders = 3;
    rows[0].spend = 129.5;
    rows[0].lastTrade = "2025-06-01 08:00:00";
    // All three rows come with the list, so no page reader is needed here.
    model.setList(idList({9, 7, 5}), rows);

    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 13);
    EXPECT_EQ(rowCells(model, 0),
              (std::vector<std::string>{"9", "1", "999", "alice", "pay@alice", "13800000009", "张三", "wx_alice", "是",
                                        "老客户", "3", "129.5", "2025-06-01 08:00:00"}));
    // The counts and the amounts are right-aligned, the texts left.
    EXPECT_EQ(model.index(0, kOrdersColumn).data(Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(model.index(0, kSpendColumn).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    // An invalid value means the model sets no alignment, and the view falls back to its default,
    // left.
    EXPECT_FALSE(model.index(0, kLastTradeColumn).data(Qt::TextAlignmentRole).isValid());
    EXPECT_EQ(rowCells(model, 1)[1], "2");
    // Both an empty flag and "false" show as "-"; only the "true" of row 0 shows as "是".
    EXPECT_EQ(rowCells(model, 1)[8], "-");
    EXPECT_EQ(rowCells(model, 2)[8], "-");
    EXPECT_FALSE(model.index(0, 3).flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(model.index(3, 0).isValid());
    EXPECT_EQ(TesterComplaints::count(), before);
}

// Every page of a long list shows the customers at its positions, however the pages are read and forgotten.
TEST(CustomerListModel, eachPageShowsTheCustomersOfItsPositions)
{
    CustomerListModel model;
    FakeStore store;
    store.attach(model);
    TesterComplaints complaints;
    const int before = TesterComplaints::count();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    std::vector<std::int64_t> ids;
    // Ids run downwards, so row r holds id 10000 - r: row 127 is customer 9873.
    for (std::int64_t id = 10000; id > 0; --id) {
        store.add(customer(id, "buyer" + std::to_string(id), ""));
        ids.push_back(id);
    }
    model.setList(idList(ids));
    EXPECT_EQ(model.rowCount(), 10000);
    EXPECT_EQ(resets.count(), 1);

    // Before its page is read a row shows its number and id only; then the whole row.
    const int rows[] = {0, 127, 128, 255, 5000, 9872, 9999};
    for (const int row : rows) {
        // Asking for this cell is also what queues the page read; the row number needs no page.
        EXPECT_EQ(s(model.index(row, 3).data().toString()), "") << row;
        EXPECT_EQ(s(model.index(row, 1).data().toString()), std::to_string(row + 1));
    }
    store.deliver();
    for (const int row : rows) {
        const std::int64_t id = 10000 - row;
        EXPECT_EQ(s(model.index(row, 0).data().toString()), std::to_string(id)) << row;
        EXPECT_EQ(s(model.index(row, 3).data().toString()), "buyer" + std::to_string(id)) << row;
        EXPECT_EQ(s(model.index(row, 2).data().toString()), std::to_string(id * 111)) << row;
    }
    // Only a bounded number of pages is kept: reading all of them forgets the first, which is read again.
    for (int row = 0; row < 10000; row += CustomerListModel::kPageRows) {
        // The value is dropped on purpose: the call is made to have the page read, or to use it if
        // it is still held.
        model.index(row, 3).data();
        store.deliver();
    }
    // Empty again, so page 0 has been dropped, and this same call asks for it anew.
    EXPECT_EQ(s(model.index(0, 3).data().toString()), "");
    store.deliver();
    EXPECT_EQ(s(model.index(0, 3).data().toString()), "buyer10000");
    // One read at the start and one after it was dropped. The loop's own visit to row 0 found the
    // page still held and added none.
    EXPECT_EQ(store.requestsOf(0), 2);

    model.setList(idList({}));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(TesterComplaints::count(), before);
}

// The first rows a fill read come with the list; the rest of their page is read when it is asked for.
TEST(CustomerListModel, theFirstRowsShowAtOnceAndTheRestOfTheirPageIsRead)
{
    CustomerListModel model;
    FakeStore store;
    store.attach(model);
    std::vector<std::int64_t> ids;
    std::vector<CustomerRow> first;
    for (std::int64_t id = 1000; id > 0; --id) {
        store.add(customer(id, "buyer" + std::to_string(id), ""));
        ids.push_back(id);
        // Ids 1000 to 901, which are rows 0 to 99 and end inside the first page.
        if (first.size() < 100)
            first.push_back(customer(id, "buyer" + std::to_string(id), ""));
    }
    model.setList(idList(ids), first);
    EXPECT_EQ(s(model.index(99, 3).data().toString()), "buyer901");
    EXPECT_EQ(s(model.index(5, 3).data().toString()), "buyer995");
    // Rows that came with the list are shown without any request.
    EXPECT_EQ(store.pending(), 0u);
    EXPECT_EQ(s(model.index(100, 3).data().toString()), "");
    store.deliver();
    EXPECT_EQ(s(model.index(100, 3).data().toString()), "buyer900");
    // Row 127 came with the read that row 100 caused, while row 128 starts the next page and is
    // still empty.
    EXPECT_EQ(s(model.index(127, 3).data().toString()), "buyer873");
    EXPECT_EQ(s(model.index(128, 3).data().toString()), "");
    store.deliver();
    EXPECT_EQ(s(model.index(999, 3).data().toString()), "");
    store.deliver();
    EXPECT_EQ(s(model.index(999, 3).data().toString()), "buyer1");
}

TEST(CustomerListModel, aCustomerDeletedSinceTheFillShowsEmptyAndAnOldListsPageIsIgnored)
{
    CustomerListModel model;
    FakeStore store;
    store.attach(model);
    for (std::int64_t id = 1; id <= 3; ++id)
        store.add(customer(id, "buyer" + std::to_string(id), ""));
    model.setList(idList({3, 2, 1}));
    // Removed after the list was set, so the list still has id 2 at row 1 while the page read
    // finds only 3 and 1.
    store.remove(2);
    model.index(0, 3).data();
    store.deliver();
    EXPECT_EQ(rowCells(model, 0)[3], "buyer3");
    // Id and row number come from the list itself and stay. All else is empty, even the flag
    // column, which shows "-" for a customer that was read.
    EXPECT_EQ(rowCells(model, 1), (std::vector<std::string>{"2", "2", "", "", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(rowCells(model, 2)[3], "buyer1");
    EXPECT_EQ(store.pending(), 0u); // the gone customer is not asked for again

    // A page read for the list before is not shown in the new one.
    model.setList(idList({1, 3}));
    // Queues page 0 for this list, then the list is replaced before the answer. Both requests are
    // for page 0, so only the list number tells them apart.
    model.index(0, 3).data();
    model.setList(idList({3, 1}));
    store.deliver();
    // The late answer was dropped, and this read queues the page for the current list.
    EXPECT_EQ(rowCells(model, 0)[3], "");
    store.deliver();
    EXPECT_EQ(rowCells(model, 0)[3], "buyer3");
    EXPECT_EQ(rowCells(model, 1)[3], "buyer1");
}

TEST(CustomerListModel, titlesCarryTheSortArrowAndTellTheHeader)
{
    CustomerListModel model;
    TesterComplaints complaints;
    const int before = TesterComplaints::count();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy changes(&model, &QAbstractItemModel::headerDataChanged);
    EXPECT_EQ(s(model.headerData(5, Qt::Horizontal).toString()), "手机");

    // Starts from the default titles and changes one, so a single headerDataChanged is expected.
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
