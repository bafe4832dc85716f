// Numbers buyer accounts 0, 1, 2, ... in the order they first come, so that the analysis can count
// different customers with plain integers. A flat open-addressing table: one probe touches one slot
// holding the full hash, and the account's bytes are compared only when the hashes agree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

class AccountNumbers {
public:
    AccountNumbers();

    // The account's number, given the next free one when it is new.
    std::uint32_t numberOf(std::string_view account);
    std::size_t size() const { return spans_.size(); }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t numberPlusOne = 0; // 0: empty
    };
    struct Span {
        std::size_t offset;
        std::size_t length;
    };

    static std::uint64_t hashOf(std::string_view text);
    std::string_view accountAt(std::uint32_t number) const;
    void grow();

    std::vector<Slot> slots_; // a power of two, at most half full
    std::string bytes_;       // every account, one after the other
    std::vector<Span> spans_; // where account n lies in bytes_
};

} // namespace kelvane
