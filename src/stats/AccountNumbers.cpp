/*
 * Numbers each new account with the map's size before insertion, so numbers start at 0 without
 * gaps.
 */
#include "stats/AccountNumbers.h"

namespace kelvane {

std::uint32_t AccountNumbers::numberOf(std::string_view account)
{
    const auto found = numbers_.find(account);
    if (found != numbers_.end())
        return found->second;
    const auto number = static_cast<std::uint32_t>(numbers_.size());
    numbers_.emplace(account, number);
    return number;
}

} // namespace kelvane
