/*
 * Builds time points from local calendar fields and expects the same fields back as text, so the
 * result doesn't depend on the machine's time zone.
 */
#include "text/LocalTime.h"

#include <gtest/gtest.h>

#include <ctime>

namespace kelvane {
namespace {

std::chrono::system_clock::time_point localMoment(int year, int month, int day, int hour, int minute, int second)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value lets mktime decide whether daylight saving applies on that date.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

TEST(LocalTime, writesTheLocalDayAndTimeWithTwoDigitFields)
{
    EXPECT_EQ(localTimeText(localMoment(2026, 12, 16, 6, 34, 15)), "2026-12-16 06:34:15");
    EXPECT_EQ(localTimeText(localMoment(2025, 1, 2, 23, 5, 9)), "2025-01-02 23:05:09");
}

} // namespace
} // namespace kelvane
