// Checks generated files the way an importer would see them; used by the build's self-test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kelvane::gen {

// Each returns the problems found, empty when the file is as expected.
std::vector<std::string> checkOrderReport(const std::filesystem::path &file, std::uint64_t rows);
// With `orders`, every order number of the item report must be one of that order report.
std::vector<std::string> checkItemReport(const std::filesystem::path &file, std::uint64_t rows,
                                         const std::filesystem::path &orders = {});
std::vector<std::string> checkQqList(const std::filesystem::path &file, std::uint64_t lines,
                                     const std::filesystem::path &database = {});
std::vector<std::string> checkDatabase(const std::filesystem::path &file, std::uint64_t customers,
                                       std::uint64_t orders);

} // namespace kelvane::gen
