// "导出手机号": the mobile numbers of the listed customers for a campaign, written to a text file one a line,
// each once, in list order. Only a number that is 11 digits starting with 1 once spaces, hyphens and a
// leading +86 or 86 are taken away; never a blacklisted customer's, never one marked "拒收营销". A number
// hidden behind stars ("138****1234", as the marketplace masks them) cannot be used and is counted apart.
#pragma once

#include "list/ListFill.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

struct AppState;
class CustomerDatabase;
class Host;

inline constexpr const char *kPhoneExportDialogTitle = "导出手机号";

// The number as a campaign writes it, or nothing when `tel` holds no usable mobile number.
std::optional<std::string> campaignPhone(std::string_view tel);

// True for a number hidden behind stars.
bool isMaskedPhone(std::string_view tel);

struct PhoneExportCounts {
    std::size_t written = 0;     // numbers in the file
    std::size_t repeated = 0;    // customers whose number an earlier customer had
    std::size_t blacklisted = 0; // customers left out for the blacklist
    std::size_t refusing = 0;    // customers left out for "拒收营销"
    std::size_t masked = 0;      // numbers hidden behind stars
    std::size_t unusable = 0;    // customers without a mobile number (none, or not one)
};

// What the message after the export says: "导出手机号成功：共 N 个手机号。", then what was left out.
std::string phoneExportResultText(const PhoneExportCounts &counts);

// Writes the numbers of the customers of `ids` (in list order) to `file` (CR LF after each); a customer
// deleted since is left out. Shows the result or "导出文档失败：" with the reason (the file then stays as it
// was). Nothing when the file could not be written or the database read.
std::optional<PhoneExportCounts> writeCampaignPhones(CustomerDatabase &db, Host &host,
                                                     const std::vector<std::int64_t> &ids,
                                                     const std::filesystem::path &file);

struct PhoneExport {
    std::optional<PhoneExportCounts> counts; // nothing when cancelled or failed
    ListFillResult fill;                     // the list's customers, to be shown as the list
};

// The menu command: the save dialog, then the list's fill and the numbers of the customers it gives.
PhoneExport runPhoneExport(AppState &state, Host &host);

// The same with the file chosen.
PhoneExport exportCampaignPhones(AppState &state, Host &host, const std::filesystem::path &file);

} // namespace kelvane
