// A ready customer database made from the template and filled with fake customers and orders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace kelvane::gen {

struct DatabaseOptions {
    std::uint64_t customers = 0;
    std::uint64_t orders = 0;
    std::uint64_t seed = 1;
};

// Replaces any file at `out`. An empty text on success, else what went wrong.
std::string buildDatabase(const DatabaseOptions &options, const std::filesystem::path &out);

} // namespace kelvane::gen
