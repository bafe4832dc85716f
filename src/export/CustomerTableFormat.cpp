/*
 * Turns customer and order values into the comma-separated fields of a table line, and fields that
 * were read back into values. Text goes through tableField, which adds the mark before the quotes,
 * so a reader has to remove the quotes before calling fieldValue. Amounts take their own path,
 * through amountText and readAmountField. A full line is appendCustomerFields followed by
 * exportOrderFields.
 */
#include "export/CustomerTableFormat.h"

#include "text/TextTrim.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace kelvane {

namespace {

// Characters that make a spreadsheet read a cell as a formula, and the apostrophe itself, so that a
// value's own leading apostrophe survives the import's removal of the mark.
bool startsDangerously(std::string_view value)
{
    constexpr std::string_view kStarts = "=+-@\t\r'";
    return !value.empty() && kStarts.find(value.front()) != std::string_view::npos;
}

// Spreadsheets read digit strings as numbers: beyond 11 digits they show them rounded or in exponent
// form (order and tracking numbers), and a leading zero is dropped.
bool isFragileNumber(std::string_view value)
{
    if (value.empty() || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // A 12-digit order number and "007" are marked, while "0" and an 11-digit phone number such as
    // 13800000000 stay plain.
    return value.size() > 11 || (value.size() > 1 && value.front() == '0');
}

void addField(std::string &line, std::string_view value)
{
    line += ',';
    line += tableField(value);
}

bool needsQuotes(std::string_view text)
{
    return text.find_first_of(",\"\r\n") != std::string_view::npos;
}

} // namespace

std::string tableField(std::string_view value)
{
    std::string text;
    // The mark goes in before the quoting so that it ends up inside the quotes: =1,2 becomes
    // "'=1,2".
    if (startsDangerously(value) || isFragileNumber(value))
        text += kTextMark;
    text += value;
    if (!needsQuotes(text))
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string_view fieldValue(std::string_view field)
{
    // Only one apostrophe goes: a value 'abc is written as ''abc and comes back as 'abc.
    if (!field.empty() && field.front() == kTextMark)
        field.remove_prefix(1);
    return field;
}

std::string amountText(std::optional<double> amount)
{
    if (!amount || !std::isfinite(*amount))
        return {};
    const double value = *amount == 0 ? 0.0 : *amount; // no "-0"
    char text[64];
    // Whole numbers below 1e15 are printed without an exponent and fit the buffer easily. Others
    // get 13 significant digits, which hides binary rounding: 0.1 + 0.2 gives 0.3.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.13g", value);
    return text;
}

bool readAmountField(std::string_view field, std::optional<double> &amount)
{
    amount.reset();
    field = trimView(field);
    // At most one currency sign is removed; a second one makes the parse below fail.
    for (std::string_view sign : {"¥", "￥"}) {
        if (field.starts_with(sign)) {
            field.remove_prefix(sign.size());
            break;
        }
    }
    std::string digits;
    for (char c : trimView(field)) {
        if (c != ',')
            digits += c;
    }
    // A currency sign with nothing after it also counts as no amount.
    if (digits.empty())
        return true;
    double value = 0;
    const char *end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    // from_chars stops at the first character it cannot use, so "12元" parses as 12 with `stop`
    // short of the end. It also accepts "inf" and "nan", hence the finite check.
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return false;
    amount = value;
    return true;
}

void appendCustomerFields(std::string &line, const CustomerRow &customer, std::size_t number)
{
    line += std::to_string(number);
    for (const std::string *value :
         {&customer.qq, &customer.ww, &customer.zfb, &customer.tel, &customer.xm, &customer.wx})
        addField(line, *value);
    line += ',';
    line += customer.blacklisted() ? kBlacklistedMark : kNotBlacklistedMark;
    addField(line, customer.bs);
}

std::string exportOrderFields(const TableOrder *order)
{
    // 18 - 9 gives nine commas, the same number as the four, one and four fields written below.
    if (!order)
        return std::string(kCustomerTableColumns - 9, ',');
    std::string fields;
    for (const std::string *value : {&order->dm, &order->ddh, &order->dz, &order->cz})
        addField(fields, *value);
    fields += ',';
    fields += amountText(order->amount);
    for (const std::string *value : {&order->addtime, &order->spsx, &order->wl, &order->kddh})
        addField(fields, *value);
    return fields;
}

} // namespace kelvane
