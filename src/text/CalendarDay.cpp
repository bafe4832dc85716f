/*
 * Checks and shifts days held as fixed-width text. Both isDayText and daysBefore go through
 * parseDay, so they accept the same days; localToday parses nothing and cuts the date from the
 * local time text.
 */
#include "text/CalendarDay.h"

#include "text/LocalTime.h"

#include <chrono>
#include <cstdio>

namespace kelvane {

namespace {

std::optional<std::chrono::year_month_day> parseDay(std::string_view day)
{
    // Length goes first: the fixed positions read below exist only in a ten-character text.
    if (day.size() != 10 || day[4] != '-' || day[7] != '-')
        return std::nullopt;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (day[i] < '0' || day[i] > '9')
            return std::nullopt;
    }
    auto number = [day](std::size_t from, std::size_t count) {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i)
            value = value * 10 + (day[i] - '0');
        return value;
    };
    const std::chrono::year_month_day parsed{std::chrono::year(number(0, 4)),
                                             std::chrono::month(static_cast<unsigned>(number(5, 2))),
                                             std::chrono::day(static_cast<unsigned>(number(8, 2)))};
    // ok() refuses days such as 2027-02-29, but chrono counts year 0 as valid, so it needs its own
    // test.
    if (!parsed.ok() || parsed.year() < std::chrono::year(1))
        return std::nullopt;
    return parsed;
}

} // namespace

bool isDayText(std::string_view day)
{
    return parseDay(day).has_value();
}

std::optional<std::string> daysBefore(std::string_view day, int days)
{
    const auto parsed = parseDay(day);
    if (!parsed)
        return std::nullopt;
    // Counting in sys_days carries across months and leap years; a negative `days` moves forward.
    const std::chrono::year_month_day result{std::chrono::sys_days(*parsed) - std::chrono::days(days)};
    const int year = static_cast<int>(result.year());
    if (year < 1 || year > 9999)
        return std::nullopt;
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, static_cast<unsigned>(result.month()),
                  static_cast<unsigned>(result.day()));
    return std::string(text);
}

std::string localToday()
{
    // Relies on the time text starting with the ten-character date.
    return localTimeText(std::chrono::system_clock::now()).substr(0, 10);
}

} // namespace kelvane
