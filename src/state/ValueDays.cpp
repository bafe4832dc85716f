/*
 * Stores three day counts as decimal text, each under its own key. The range is checked on loading
 * and not on saving, so a value outside it is written but reads back as its default.
 */
#include "state/ValueDays.h"

#include "state/AppPaths.h"
#include "store/disk/IniFile.h"

#include <charconv>
#include <string>

namespace kelvane {

namespace {

int readDays(const AppPaths &paths, const char *key, int fallback)
{
    const std::string text = IniFile::read(paths.settingsFile(), kValueDaysSection, key);
    int days = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), days);
    // The whole text must be a number in range: "90" gives 90, while "90x" stops before the end
    // and "0" is too low, so both give fallback.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !validValueDays(days))
        return fallback;
    return days;
}

} // namespace

bool validValueDays(int days)
{
    return days >= kMinValueDays && days <= kMaxValueDays;
}

ValueDays loadValueDays(const AppPaths &paths)
{
    const ValueDays defaults;
    return ValueDays{readDays(paths, kDormantDaysKey, defaults.dormant), readDays(paths, kFreshDaysKey, defaults.fresh),
                     readDays(paths, kRecentDaysKey, defaults.recent)};
}

bool saveValueDays(const AppPaths &paths, const ValueDays &days)
{
    const auto file = paths.settingsFile();
    // The first failed write skips the rest, while keys already written stay changed.
    return IniFile::write(file, kValueDaysSection, kDormantDaysKey, std::to_string(days.dormant)) &&
           IniFile::write(file, kValueDaysSection, kFreshDaysKey, std::to_string(days.fresh)) &&
           IniFile::write(file, kValueDaysSection, kRecentDaysKey, std::to_string(days.recent));
}

} // namespace kelvane
