// Numbers buyer accounts 0, 1, 2, ... in the order they first come, so that the analysis can count
// different customers with plain integers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kelvane {

class AccountNumbers {
public:
    // The account's number, given the next free one when it is new.
    std::uint32_t numberOf(std::string_view account);
    std::size_t size() const { return numbers_.size(); }

private:
    // Finds an account by a view of its text: looking one up makes no copy of it.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> numbers_;
};

} // namespace kelvane
