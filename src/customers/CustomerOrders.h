// One customer's orders as the orders window shows them: the rows, the totals, the search, the
// delete and the order page.
#pragma once

#include "list/SelectedCustomer.h"
#include "text/AmountText.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {

// What the undo calls the deletion of an order in the orders window.
inline constexpr const char *kDeleteOrderLabel = "删除订单";

struct AppState;
class CustomerDatabase;
class Host;
struct LinkSettings;

inline constexpr int kOrderColumnCount = 11;
// The column of the amount, "金额".
inline constexpr int kOrderAmountColumn = 6;

enum class ColumnAlignment { Left, Center, Right };

inline constexpr std::array<const char *, kOrderColumnCount> kOrderTitles = {
    "ID",   "编号",     "购买店铺", "订单编号", "收货地址", "所在城市",
    "金额", "交易时间", "商品属性", "默认物流", "快递单号"};
inline constexpr std::array<int, kOrderColumnCount> kOrderWidths = {0, 50, 135, 110, 70, 60, 40, 135, 100, 85, 195};
inline constexpr std::array<ColumnAlignment, kOrderColumnCount> kOrderAlignments = {
    ColumnAlignment::Left,   ColumnAlignment::Center, ColumnAlignment::Center, ColumnAlignment::Center,
    ColumnAlignment::Left,   ColumnAlignment::Center, ColumnAlignment::Right,  ColumnAlignment::Center,
    ColumnAlignment::Center, ColumnAlignment::Center, ColumnAlignment::Center};

// What the totals line starts with while a search shows some of the orders.
inline constexpr const char *kOrderSearchResultMark = "搜索结果：";

// The fields the search box can look in, as the window's drop-down list names them.
inline constexpr std::array<const char *, 2> kOrderSearchFields = {"订单编号", "快递单号"};

struct OrderRow {
    std::int64_t id = 0;
    std::string dm, ddh, dz, cz;
    double amount = 0;
    std::string addtime, spsx, wl, kddh;

    // The text of a list cell; `rowIndex` is the 0-based position in the list (column 1 shows it plus 1).
    std::string cell(int column, std::size_t rowIndex) const;
};

// "<account>：共 N 笔订单，累计消费 X 元" over every order of the account, added up as the orders
// window adds them; nothing when the orders cannot be read.
std::optional<std::string> orderTotalsText(CustomerDatabase &db, const std::string &account);

class CustomerOrders {
public:
    CustomerOrders(AppState &state, Host &host, SelectedCustomer customer);

    // "<account> 的详细交易情况"
    std::string title() const;
    // The info box: name, phone, account, Alipay, QQ and blacklist cell, one per line (CR LF).
    std::string infoText() const;

    // Reads the customer's orders again, newest stored first, and keeps the search in force.
    // False (after the message) when the query failed; the list is then empty.
    bool refill();
    // Shows only the orders whose field (one of kOrderSearchFields) contains the text; ASCII
    // letters match in either case. An empty text shows every order.
    void search(const std::string &field, const std::string &text);
    void clearSearch();

    // The rows shown, in display order.
    const std::vector<OrderRow> &rows() const { return shown_; }
    // "总交易金额为： <total> 元，共产生了：<count> 笔交易。" over the rows shown; under a search it starts
    // with kOrderSearchResultMark and ends with the totals of every order, "全部订单共 <count> 笔，<total> 元。".
    std::string statusText() const;
    // "首次交易：<day>，最近交易：<day>" over the rows shown that carry a trade time (the day part of
    // the stored text); empty when none does.
    std::string tradeDatesText() const;

    // Asks, deletes the order of the current row, recorded under kDeleteOrderLabel for "撤销", refills the
    // orders and asks for a fill of the list. False when nothing was deleted.
    bool deleteOrder(std::optional<std::size_t> currentRow);
    // Opens the marketplace's page of the current row's order.
    bool viewOnline(const LinkSettings &links, std::optional<std::size_t> currentRow);

private:
    void applySearch();
    const OrderRow *rowAt(std::optional<std::size_t> currentRow) const;

    AppState &state_;
    Host &host_;
    SelectedCustomer customer_;
    std::vector<OrderRow> all_;
    std::vector<OrderRow> shown_;
    std::string searchField_;
    std::string searchText_;
};

} // namespace kelvane
