// Built-in word lists the fake buyers, addresses and orders are drawn from.
#pragma once

#include <span>
#include <string_view>

namespace kelvane::gen {

struct Region {
    std::string_view province; // as the marketplace writes it: "浙江省", "上海", "广西壮族自治区"
    std::string_view postcodePrefix;
    std::span<const std::string_view> cities;
};

struct City {
    std::string_view name;
    std::string_view districtA;
    std::string_view districtB;
};

std::span<const Region> regions();
const City &cityNamed(std::string_view name);

extern const std::string_view kSurnames[40];
extern const std::string_view kGivenNames[40];
extern const std::string_view kLatinNames[10];
extern const std::string_view kNicknameWords[20];
extern const std::string_view kLatinAccountWords[12];
// Accounts that stress quoting and SQL: an apostrophe, a comma, a Chinese shop-like name.
extern const std::string_view kSpecialAccounts[6];
extern const std::string_view kStreets[20];
extern const std::string_view kShops[6];
extern const std::string_view kLogistics[8];
extern const std::string_view kTrackingPrefixes[8];
extern const std::string_view kItemTitles[12];
extern const std::string_view kColours[10];
extern const std::string_view kSizes[7];
extern const std::string_view kPhoneModels[6];
extern const std::string_view kBuyerMessages[8];
extern const std::string_view kSellerRemarks[6];
extern const std::string_view kCustomerRemarks[6];
extern const std::string_view kCloseReasons[4];
extern const std::string_view kMailDomains[5];

} // namespace kelvane::gen
