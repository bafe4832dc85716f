/*
 * Shows the orders of one customer: its list, search, totals, trade dates, delete and order page.
 * refill reads the orders into `all_`, and applySearch derives `shown_` from it; row numbers
 * passed in by the window count in `shown_`. The search is kept across refills, so a delete leaves
 * the user in the same filtered view. orderTotalsText stands apart and reads the database by
 * itself.
 */
#include "customers/CustomerOrders.h"

#include "customers/Links.h"
#include "customers/UndoHistory.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "store/CustomerDatabase.h"
#include "store/Statement.h"

#include <algorithm>
#include <cstdio>

namespace kelvane {

namespace {

// Changes only the bytes A to Z, so Chinese text in UTF-8 passes through untouched: "AB12单"
// becomes "ab12单".
std::string lowerAscii(std::string text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The caller lowers the search text once; only the field is lowered here, for each row.
bool contains(const std::string &field, const std::string &loweredText)
{
    return lowerAscii(field).find(loweredText) != std::string::npos;
}

} // namespace

std::string OrderRow::cell(int column, std::size_t rowIndex) const
{
    switch (column) {
    case 0:
        return std::to_string(id);
    case 1:
        // The position in the list counted from 1, not a stored value: row index 0 shows "1".
        return std::to_string(rowIndex + 1);
    case 2:
        return dm;
    case 3:
        return ddh;
    case 4:
        return dz;
    case 5:
        return cz;
    case kOrderAmountColumn:
        return formatAmount(amount);
    case 7:
        return addtime;
    case 8:
        return spsx;
    case 9:
        return wl;
    case 10:
        return kddh;
    default:
        return {};
    }
}

// Keeps references to the state and the host, which must outlive this object, but its own copy of
// the customer.
CustomerOrders::CustomerOrders(AppState &state, Host &host, SelectedCustomer customer)
    : state_(state), host_(host), customer_(std::move(customer))
{
}

std::string CustomerOrders::title() const
{
    return customer_.ww + " 的详细交易情况";
}

std::string CustomerOrders::infoText() const
{
    return "姓名：" + customer_.xm + "\r\n电话：" + customer_.tel + "\r\n淘宝：" + customer_.ww + "\r\n支付宝：" +
           customer_.zfb + "\r\nＱＱ：" + customer_.qq + "\r\n黑名单：" + customer_.blacklistCell;
}

bool CustomerOrders::refill()
{
    // Cleared first, so that after a failed read no old orders stay on view.
    all_.clear();
    shown_.clear();
    Statement query(state_.database, "SELECT id, dm, ddh, dz, cz, qqqq, addtime, spsx, wl, kddh FROM vexa_com "
                                     "WHERE ww=? ORDER BY id DESC");
    bool ok = query.ok() && query.bind({customer_.ww});
    if (ok) {
        Statement::Step step;
        while ((step = query.step()) == Statement::Step::Row) {
            // The values follow the field order of OrderRow and the column order of the query; a
            // change to one needs the same change in the others.
            all_.push_back({query.integer(0), query.text(1), query.text(2), query.text(3), query.text(4), query.real(5),
                            query.text(6), query.text(7), query.text(8), query.text(9)});
        }
        // The loop also ends on an error; only Done proves that all orders were read. Otherwise
        // the rows read so far are dropped, as their total would be too low.
        ok = step == Statement::Step::Done;
    }
    if (!ok) {
        all_.clear();
        host_.message(readFailureMessage(state_.database.fault()), MessageStyle::Ok, "提示");
        return false;
    }
    applySearch();
    return true;
}

void CustomerOrders::search(const std::string &field, const std::string &text)
{
    searchField_ = field;
    searchText_ = text;
    applySearch();
}

void CustomerOrders::clearSearch()
{
    searchField_.clear();
    searchText_.clear();
    applySearch();
}

void CustomerOrders::applySearch()
{
    // An empty text means no search, whatever field is chosen.
    if (searchText_.empty()) {
        shown_ = all_;
        return;
    }
    // Any field name other than the second one searches the order number.
    const bool byTracking = searchField_ == kOrderSearchFields[1];
    const std::string wanted = lowerAscii(searchText_);
    shown_.clear();
    std::copy_if(all_.begin(), all_.end(), std::back_inserter(shown_),
                 [&](const OrderRow &row) { return contains(byTracking ? row.kddh : row.ddh, wanted); });
}

std::optional<std::string> orderTotalsText(CustomerDatabase &db, const std::string &account)
{
    // The same order of rows as in refill, so the amounts are added in the same sequence as in
    // totalOf.
    Statement query(db, "SELECT qqqq FROM vexa_com WHERE ww=? ORDER BY id DESC");
    if (!query.ok() || !query.bind({account}))
        return std::nullopt;
    std::int64_t orders = 0;
    double spend = 0;
    Statement::Step step;
    while ((step = query.step()) == Statement::Step::Row) {
        ++orders;
        spend += query.real(0);
    }
    // A read that broke off gives nothing and not a partial sum; an account without orders gives 0
    // orders.
    if (step != Statement::Step::Done)
        return std::nullopt;
    return account + "：共 " + std::to_string(orders) + " 笔订单，累计消费 " + formatAmount(spend) + " 元";
}

namespace {

// Summing first and formatting once gives 12.8 for 12.5 + 0.1 + 0.2: "%.13g" hides the binary rest that the
// running sum carries.
double totalOf(const std::vector<OrderRow> &rows)
{
    double total = 0;
    for (const OrderRow &row : rows)
        total += row.amount;
    return total;
}

} // namespace

std::string CustomerOrders::statusText() const
{
    // These figures cover the orders on view, so during a search they count only the matches.
    const std::string shown = "总交易金额为： " + formatAmount(totalOf(shown_)) + " 元，共产生了：" +
                              std::to_string(shown_.size()) + " 笔交易。";
    if (searchText_.empty())
        return shown;
    // The totals of a search's orders alone would be read as the customer's.
    return kOrderSearchResultMark + shown + "全部订单共 " + std::to_string(all_.size()) + " 笔，" +
           formatAmount(totalOf(all_)) + " 元。";
}

std::string CustomerOrders::tradeDatesText() const
{
    // Trade times compare as text (they begin year-month-day); unpaid orders have none.
    std::string first, last;
    for (const OrderRow &row : shown_) {
        if (row.addtime.empty())
            continue;
        // Both ends are tested for each order, so a single dated order is the first and the last
        // trade at once.
        if (first.empty() || row.addtime < first)
            first = row.addtime;
        if (last.empty() || row.addtime > last)
            last = row.addtime;
    }
    // `first` and `last` are set by the same order at the start, so testing one is enough; an
    // empty text means that no order on view has a trade time.
    if (first.empty())
        return {};
    constexpr std::size_t kDayLength = 10; // "YYYY-MM-DD"
    return "首次交易：" + first.substr(0, kDayLength) + "，最近交易：" + last.substr(0, kDayLength);
}

// The pointer leads into `shown_` and is good only until the next search or refill.
const OrderRow *CustomerOrders::rowAt(std::optional<std::size_t> currentRow) const
{
    if (!currentRow || *currentRow >= shown_.size())
        return nullptr;
    return &shown_[*currentRow];
}

bool CustomerOrders::deleteOrder(std::optional<std::size_t> currentRow)
{
    const OrderRow *row = rowAt(currentRow);
    if (!row) {
        host_.notice("请先选择一个订单！");
        return false;
    }
    // Copied before the question and the later refill, after which `row` may no longer point to
    // this order.
    const std::int64_t id = row->id;
    if (!host_.confirmDestructive("您确定要删除吗？"))
        return false;
    // A change like the others: recorded, so that "撤销" takes it back.
    auto record = recordBeforeChange(state_, host_, kDeleteOrderLabel, 0);
    // Without a record the delete could not be taken back, so it does not start.
    if (!record)
        return false;
    bool deleted = false;
    {
        // The transaction writes into `record`, which is declared outside this block so that it
        // outlives it.
        Transaction transaction(state_.database, &*record);
        deleted = transaction.active() && state_.database.execute("DELETE FROM vexa_com WHERE id=?", {id}) &&
                  transaction.commit();
    }
    // A message waits for the user: never while the connection is held.
    if (!deleted) {
        host_.notice("操作失败！");
        return false;
    }
    host_.notice("删除成功！");
    // Its result is not used: the order is already deleted, and refill reports a failed read
    // itself.
    refill();
    // The buyer's totals in the list, and what the undo menu names, change with it.
    host_.requestListFill();
    return true;
}

bool CustomerOrders::viewOnline(const LinkSettings &links, std::optional<std::size_t> currentRow)
{
    const OrderRow *row = rowAt(currentRow);
    if (!row) {
        host_.notice("请先选择一个订单！");
        return false;
    }
    return openLink(host_, orderPageLink(links, row->ddh));
}

} // namespace kelvane
