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

// The next character of UTF-8 text, moving `i` past it; U+FFFD for a byte that starts none.
char32_t nextCharacter(std::string_view text, std::size_t &i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || text.size() - i < length) {
        ++i;
        return U'\uFFFD';
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
        c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += length;
    return c;
}

// A character as a spreadsheet reads it in a number or date: full-width forms as their ASCII, the
// ideographic and no-break spaces as a space.
char32_t asNumberCharacter(char32_t c)
{
    if (c >= U'\uFF01' && c <= U'\uFF5E')
        return c - 0xFEE0;
    if (c == U'\u3000' || c == U'\u00A0')
        return U' ';
    if (c == U'\uFFE5')
        return U'\u00A5';
    return c;
}

// Characters of numbers, amounts, percentages, dates and times as Chinese and English spreadsheets write
// them, Chinese numerals and date words included; letters are seen apart (see isNumberWord).
bool isNumberCharacter(char32_t c)
{
    if (c < 0x80) {
        constexpr std::string_view kSigns = " .,/-:%()+$";
        return (c >= U'0' && c <= U'9') || kSigns.find(static_cast<char>(c)) != std::string_view::npos;
    }
    constexpr std::u32string_view kOthers = U"\u00A5\u00A3\u20AC〇一二三四五六七八九十百千万亿年月日时分秒上下午";
    return kOthers.find(c) != std::u32string_view::npos;
}

char upperLetter(char32_t c)
{
    if (c >= U'a' && c <= U'z')
        return static_cast<char>(c - U'a' + U'A');
    if (c >= U'A' && c <= U'Z')
        return static_cast<char>(c);
    return '\0';
}

// Letters a number, date or time may hold: an exponent ("1e5"), the T of an ISO time, AM and PM, and the
// months an English spreadsheet reads in a date ("Jan 5").
constexpr std::string_view kNumberWords[] = {
    "E",     "T",     "AM",   "PM",   "JAN",    "FEB",       "MAR",     "APR",      "MAY",
    "JUN",   "JUL",   "AUG",  "SEP",  "OCT",    "NOV",       "DEC",     "JANUARY",  "FEBRUARY",
    "MARCH", "APRIL", "JUNE", "JULY", "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER",
};
constexpr std::size_t kLongestNumberWord = 9;

bool isNumberWord(std::string_view upperLetters)
{
    return std::find(std::begin(kNumberWords), std::end(kNumberWords), upperLetters) != std::end(kNumberWords);
}

bool isTruthValue(std::string_view value)
{
    const std::string_view word = trimView(value, kSpacesAndTabs);
    auto is = [word](std::string_view upper) {
        return word.size() == upper.size() && std::equal(word.begin(), word.end(), upper.begin(), [](char a, char b) {
                   return upperLetter(static_cast<unsigned char>(a)) == b;
               });
    };
    return is("TRUE") || is("FALSE");
}

// "2024-03-05" and "2024-03-05 10:00:00", the trade time's own forms: a spreadsheet shows them as they are.
bool isIsoDateTime(std::string_view value)
{
    constexpr std::string_view kDay = "0000-00-00", kTime = "0000-00-00 00:00:00";
    if (value.size() != kDay.size() && value.size() != kTime.size())
        return false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const bool digit = value[i] >= '0' && value[i] <= '9';
        if (kTime[i] == '0' ? !digit : value[i] != kTime[i])
            return false;
    }
    return true;
}

// A spreadsheet opening the file takes such a text for a number, date, time or truth value ("1/2", "3月5日",
// "1e5", "50%", "(123)", "1,000", "12.50", " 12", "１２３", "二〇二四", "Jan 5", "TRUE"), and saving it again writes
// that value in its own way: a date, "100000", "-123", "1000", "12.5". Digit strings are left to
// isFragileNumber: those a spreadsheet keeps as they are need no mark.
bool readsAsSpreadsheetValue(std::string_view value)
{
    if (value.empty() || isIsoDateTime(value))
        return false;
    bool anyDigit = false, onlyDigits = true;
    char letters[kLongestNumberWord];
    std::size_t letterCount = 0;
    for (std::size_t i = 0; i < value.size();) {
        const char32_t c = asNumberCharacter(nextCharacter(value, i));
        if (const char letter = upperLetter(c)) {
            if (letterCount == kLongestNumberWord)
                return isTruthValue(value); // no word of a number has more
            letters[letterCount++] = letter;
            onlyDigits = false;
            continue;
        }
        if (letterCount > 0 && !isNumberWord(std::string_view(letters, letterCount)))
            return isTruthValue(value);
        letterCount = 0;
        if (!isNumberCharacter(c))
            return false;
        const bool asciiDigit = c >= U'0' && c <= U'9' && static_cast<unsigned char>(value[i - 1]) < 0x80;
        onlyDigits = onlyDigits && asciiDigit;
        anyDigit = anyDigit || (c >= U'0' && c <= U'9') || c == U'〇';
    }
    if (letterCount > 0 && !isNumberWord(std::string_view(letters, letterCount)))
        return isTruthValue(value);
    return anyDigit && !onlyDigits;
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
    if (startsDangerously(value) || isFragileNumber(value) || readsAsSpreadsheetValue(value))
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
