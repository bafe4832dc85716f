/*
 * Turns raw report cells into the text and numbers to be stored, with one independent function per
 * kind of cell. None of them reports an error: an unreadable amount becomes 0, an unreadable date
 * stays as trimmed text, and attributes with nothing to keep give an empty string. For trade
 * times, readDate moves a shared position past the date, readTime goes on from there, and both
 * fill one DateTime that is then written out in fixed width.
 */
#include "text/ReportCells.h"
#include "text/TextTrim.h"

#include <charconv>
#include <vector>

namespace kelvane {

namespace {

constexpr std::string_view kTrackingPrefix = "No:";
constexpr std::string_view kSerialName = "一机一码：";
constexpr std::string_view kCategoryName = "分类：";
constexpr char kAttributeSeparator = ';';

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads 1 to maxDigits digits at `pos`; -1 when there is none.
int readNumber(std::string_view text, std::size_t &pos, std::size_t maxDigits)
{
    int value = 0;
    std::size_t digits = 0;
    // Digits beyond maxDigits stay unread, so the caller sees them where it expects a separator;
    // the small limits passed here also keep the int from overflowing.
    while (pos < text.size() && isDigit(text[pos]) && digits < maxDigits) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    return digits == 0 ? -1 : value;
}

bool isDateSeparator(char c)
{
    return c == '-' || c == '/' || c == '.';
}

// -1 marks a part not read; an hour still negative after readTime means the cell has only a date.
struct DateTime {
    int year = -1, month = -1, day = -1;
    int hour = -1, minute = -1, second = 0;
};

bool readDate(std::string_view text, std::size_t &pos, DateTime &value)
{
    const std::size_t start = pos;
    value.year = readNumber(text, pos, 4);
    // Exactly four year digits are required, so "24/3/5" is no date.
    if (value.year < 0 || pos - start != 4 || pos >= text.size() || !isDateSeparator(text[pos]))
        return false;
    const char separator = text[pos++];
    value.month = readNumber(text, pos, 2);
    // Both separators must match: "2024-3/5" is refused.
    if (value.month < 1 || value.month > 12 || pos >= text.size() || text[pos] != separator)
        return false;
    ++pos;
    value.day = readNumber(text, pos, 2);
    return value.day >= 1 && value.day <= 31;
}

// Writes the digits of a number that is not negative into `text`, ending before `end`, over the zeros there.
void putDigits(std::string &text, std::size_t end, int number)
{
    // Fills from the right: 7 with end 7 turns "0000-00-00" into "0000-07-00", and 0 leaves the
    // zeros as they are.
    for (; number > 0 && end > 0; number /= 10)
        text[--end] = static_cast<char>('0' + number % 10);
}

// An optional time after the date: " H:MM[:SS]" (or "T" instead of the space).
void readTime(std::string_view text, std::size_t pos, DateTime &value)
{
    if (pos >= text.size() || (text[pos] != ' ' && text[pos] != 'T'))
        return;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == 'T'))
        ++pos;
    const int hour = readNumber(text, pos, 2);
    if (hour < 0 || hour > 23 || pos >= text.size() || text[pos] != ':')
        return;
    ++pos;
    const int minute = readNumber(text, pos, 2);
    if (minute < 0 || minute > 59)
        return;
    // Stays 0 when the cell stops at the minutes.
    int second = 0;
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        second = readNumber(text, pos, 2);
        if (second < 0 || second > 59)
            return;
    }
    // Stored only once all parts have passed, so a bad time such as "9:75" leaves the date alone
    // instead of a half-filled time.
    value.hour = hour;
    value.minute = minute;
    value.second = second;
}

std::vector<std::string_view> splitAttributes(std::string_view text)
{
    // The parts are views into `text`, and empty ones are kept: "a;;b" gives "a", "" and "b".
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(kAttributeSeparator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

std::string trackingNumber(std::string_view cell)
{
    std::string text(cell);
    // Removes the prefix anywhere in the cell, searching on from the gap: "No:12 No:34" becomes
    // "12 34".
    for (auto at = text.find(kTrackingPrefix); at != std::string::npos; at = text.find(kTrackingPrefix, at))
        text.erase(at, kTrackingPrefix.size());
    return std::string(trimView(text));
}

double amountValue(std::string_view cell)
{
    std::string digits;
    // Commas must go first, because from_chars would stop at one and read "1,234.50" as 1.
    for (char c : trimView(cell)) {
        if (c != ',')
            digits += c;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    (void)end;
    // Text after the number is ignored; a number out of double's range also gives 0.
    return error == std::errc() ? value : 0.0;
}

std::string tradeTimeText(std::string_view cell)
{
    const std::string_view text = trimView(cell);
    std::size_t pos = 0;
    DateTime value;
    if (!readDate(text, pos, value))
        return std::string(text);
    readTime(text, pos, value);
    // Every part has a fixed width and is in range, so its digits are written in place: snprintf would cost
    // more than the rest of an order's row.
    std::string formatted = value.hour < 0 ? "0000-00-00" : "0000-00-00 00:00:00";
    // Each number is the offset just past its field, so "2024/3/5 9:07" becomes "2024-03-05
    // 09:07:00".
    putDigits(formatted, 4, value.year);
    putDigits(formatted, 7, value.month);
    putDigits(formatted, 10, value.day);
    if (value.hour >= 0) {
        putDigits(formatted, 13, value.hour);
        putDigits(formatted, 16, value.minute);
        putDigits(formatted, 19, value.second);
    }
    return formatted;
}

std::string cleanedAttributes(std::string_view cell)
{
    std::string cleaned;
    for (std::string_view part : splitAttributes(trimView(cell))) {
        part = trimView(part);
        if (part.empty() || part.starts_with(kSerialName))
            continue;
        // Cuts through the end of the name wherever it stands in the part: "颜色分类：黑色;一机一码：123;尺码：L"
        // ends as "黑色;尺码：L".
        if (const auto category = part.find(kCategoryName); category != std::string_view::npos)
            part = trimView(part.substr(category + kCategoryName.size()));
        // A category name without a value is empty only after the cut, hence this second check.
        if (part.empty())
            continue;
        // Added only between kept parts, so dropped ones leave no stray separators.
        if (!cleaned.empty())
            cleaned += kAttributeSeparator;
        cleaned += part;
    }
    return cleaned;
}

} // namespace kelvane
