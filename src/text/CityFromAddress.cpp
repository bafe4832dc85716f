#include "text/CityFromAddress.h"

#include <algorithm>

namespace kelvane {

namespace {

constexpr std::string_view kCitySuffix = "市";
// Province, city, district: a "市" further on is a street or a shop name, not the city.
constexpr int kPartsSearched = 3;

bool isCityName(std::string_view part)
{
    return part.size() > kCitySuffix.size() && part.ends_with(kCitySuffix);
}

} // namespace

std::string CityFromAddress(std::string_view address)
{
    int partsSeen = 0;
    std::size_t position = 0;
    while (partsSeen < kPartsSearched && position < address.size()) {
        if (address[position] == ' ') {
            ++position;
            continue;
        }
        const std::size_t end = std::min(address.find(' ', position), address.size());
        const std::string_view part = address.substr(position, end - position);
        if (isCityName(part))
            return std::string(part);
        ++partsSeen;
        position = end;
    }
    return {};
}

} // namespace kelvane
