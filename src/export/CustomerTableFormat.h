// The customer table file that the export writes and the customer table import reads: a header line,
// then one line of 18 comma-separated fields per customer, GBK, every line ending in CR LF.
//
// A value is written so that it comes back exactly and is safe in a spreadsheet: one that a spreadsheet
// would run as a formula (=, +, -, @, tab, CR first), that starts with an apostrophe, that is a digit
// string a spreadsheet would turn into a rounded number, or that it would take for another number, a date,
// a time or a truth value ("1/2", "1e5", "50%", "(123)", "TRUE", ...) and save again in its own way gets an
// apostrophe in front; a value holding a comma, a double quote or a line break is then quoted as RFC 4180
// says. The import removes one leading apostrophe from every field, which is exactly the mark the export
// added.
#pragma once

#include "list/CustomerRow.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

inline constexpr const char *kCustomerTableHeader = "编号,QQ号,淘宝账号,支付宝,手机,姓名,微信,是否黑名单,备注,"
                                                    "购买店铺,订单编号,收货地址,所在城市,金额,交易时间,商品属性,"
                                                    "默认物流,快递单号";
inline constexpr std::size_t kCustomerTableColumns = 18;

// Column 8: the mark of a blacklisted customer, the list's own, and of everybody else.
inline constexpr const char *kBlacklistedMark = "是";
inline constexpr const char *kNotBlacklistedMark = "-";

// The text mark a spreadsheet shows a value behind instead of evaluating it.
inline constexpr char kTextMark = '\'';

// One value as it stands in the file, mark and quotes included.
std::string tableField(std::string_view value);

// The value of a field read from the file (quotes already removed): without one leading apostrophe.
std::string_view fieldValue(std::string_view field);

// An amount as a plain decimal number: 999 for a whole amount, 12.5 otherwise; empty for none.
std::string amountText(std::optional<double> amount);

// Reads an amount field into `amount`: empty (or blank) gives none; "¥12.50", "￥1,200", "12.5" and
// "1e+20" are numbers. False for anything else ("abc", "12元", a number beyond a double's range): the
// amount the line meant cannot be known.
bool readAmountField(std::string_view field, std::optional<double> &amount);

// The order whose details fill columns 10 to 18.
struct TableOrder {
    std::string dm, ddh, dz, cz;
    std::optional<double> amount;
    std::string addtime, spsx, wl, kddh;
};

// Columns 1 to 9 of a customer's line, with its running number.
void appendCustomerFields(std::string &line, const CustomerRow &customer, std::size_t number);
// Columns 10 to 18 of a line, each after its comma; empty fields for a customer without an order.
std::string exportOrderFields(const TableOrder *order);

} // namespace kelvane
