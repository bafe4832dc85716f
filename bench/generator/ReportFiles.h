// The marketplace's order and item reports and the phone-to-QQ list, written as GBK files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kelvane::gen {

struct OrderReportOptions {
    std::uint64_t rows = 0;
    std::uint64_t buyers = 0; // 0: six tenths of the rows
    std::uint64_t seed = 1;
};

struct ItemReportOptions {
    std::uint64_t rows = 0;
    std::uint64_t seed = 1;
    std::optional<std::filesystem::path> ordersFrom; // take the order numbers from this order report
};

struct QqListOptions {
    std::uint64_t lines = 0;
    std::uint64_t buyers = 0; // 0: as many as lines
    std::uint64_t seed = 1;
    std::optional<std::filesystem::path> fromDatabase; // take the phones from this database
};

// Each returns an empty text on success, else what went wrong.
std::string writeOrderReport(const OrderReportOptions &options, const std::filesystem::path &out);
std::string writeItemReport(const ItemReportOptions &options, const std::filesystem::path &out);
std::string writeQqList(const QqListOptions &options, const std::filesystem::path &out);

// The order report's column names, in order.
extern const char *const kOrderReportHeader[44];
extern const char *const kItemReportHeader[10];

} // namespace kelvane::gen
