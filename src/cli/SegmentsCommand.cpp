#include "cli/CliCommand.h"
#include "cli/TerminalText.h"

#include "list/CustomerSegments.h"
#include "list/ListSearch.h"
#include "state/ValueDays.h"
#include "text/AmountText.h"
#include "text/CalendarDay.h"

#include <iostream>

namespace kelvane {

namespace {

std::optional<RecentDays> parseRecent(const std::vector<std::string> &args)
{
    RecentDays recent;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i + 1 >= args.size())
            return std::nullopt;
        const std::string &value = args[i + 1];
        if (args[i] == "--as-of" && isDayText(value)) {
            recent.asOf = value;
        } else if (args[i] == "--days" && !value.empty() && value.size() <= 5 &&
                   value.find_first_not_of("0123456789") == std::string::npos && validValueDays(std::stoi(value))) {
            recent.days = std::stoi(value);
        } else {
            return std::nullopt;
        }
        ++i;
    }
    return recent;
}

} // namespace

int runSegmentsCommand(CliContext &context)
{
    const auto recent = parseRecent(context.args);
    if (!recent)
        return kExitUsage;
    AppState &state = context.state;
    const auto since = recentSince(*recent, loadValueDays(state.paths).recent);
    if (!since) {
        context.host.message("截至的日期往前数这么多天已不是有效的日期。", MessageStyle::Ok, kNoticeCaption);
        return kExitFailed;
    }
    // The totals name one customer per account, the one the list's de-duplication keeps: a customer stored a
    // second time under an account (which the next list removes) counts among those without orders. Checking
    // the whole tables for such rows first would take seconds in a large register.
    const auto report = countSegments(state.database, *since);
    if (!report) {
        context.host.message("记录集没打开！", MessageStyle::Ok, "提示");
        return kExitFailed;
    }
    std::string text;
    for (const SegmentLine &line : report->lines) {
        text += terminalLine(line.name) + '\t' + std::to_string(line.customers) + '\t' +
                customerShareText(line.customers, report->allCustomers) + '\t' + formatAmount(line.spend) + '\n';
    }
    std::cout << text << std::flush;
    const std::string asOf = recent->asOf.empty() ? localToday() : recent->asOf;
    std::cerr << terminalLine(segmentReportCaption(asOf, *since, *report)) << '\n';
    return kExitOk;
}

} // namespace kelvane
