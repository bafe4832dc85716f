// The days the views of who bought lately count back from today, kept in set.ini ([客户分析]).
#pragma once

namespace kelvane {

struct AppPaths;

struct ValueDays {
    int dormant = 180; // 沉睡客户: no trade within this many days
    int fresh = 30;    // 新客户: the first trade within this many days
    int recent = 90;   // the segments' recent buyers: the last trade within this many days
};

inline constexpr const char *kValueDaysSection = "客户分析";
inline constexpr const char *kDormantDaysKey = "沉睡客户天数";
inline constexpr const char *kFreshDaysKey = "新客户天数";
inline constexpr const char *kRecentDaysKey = "最近购买天数";
// Days a setting may hold: one day to a hundred years.
inline constexpr int kMinValueDays = 1;
inline constexpr int kMaxValueDays = 36500;

// True for a number of days a setting may hold.
bool validValueDays(int days);

// The settings, each missing or unreadable one at its default.
ValueDays loadValueDays(const AppPaths &paths);

// Writes the three settings; false when set.ini could not be written.
bool saveValueDays(const AppPaths &paths, const ValueDays &days);

} // namespace kelvane
