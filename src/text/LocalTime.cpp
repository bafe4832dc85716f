/*
 * Breaks a time point down in the machine's own time zone and prints it zero-padded; the system
 * call fills the local tm, so concurrent callers share no buffer.
 */
#include "text/LocalTime.h"

#include <cstdio>
#include <ctime>

namespace kelvane {

std::string localTimeText(std::chrono::system_clock::time_point when)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

} // namespace kelvane
