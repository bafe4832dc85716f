#include "stats/AccountNumbers.h"

namespace kelvane {

AccountNumbers::AccountNumbers() : slots_(1024) {}

std::uint64_t AccountNumbers::hashOf(std::string_view text)
{
    // FNV-1a, then a finalising mix so that the low bits that pick the slot depend on every byte.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    return hash;
}

std::string_view AccountNumbers::accountAt(std::uint32_t number) const
{
    const Span span = spans_[number];
    return std::string_view(bytes_).substr(span.offset, span.length);
}

std::uint32_t AccountNumbers::numberOf(std::string_view account)
{
    const std::uint64_t hash = hashOf(account);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot &slot = slots_[i];
        if (slot.numberPlusOne == 0) {
            const auto number = static_cast<std::uint32_t>(spans_.size());
            spans_.push_back({bytes_.size(), account.size()});
            bytes_.append(account);
            slot = {hash, number + 1};
            if (spans_.size() * 2 > slots_.size())
                grow();
            return number;
        }
        if (slot.hash == hash && accountAt(slot.numberPlusOne - 1) == account)
            return slot.numberPlusOne - 1;
    }
}

void AccountNumbers::grow()
{
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot &slot : old) {
        if (slot.numberPlusOne == 0)
            continue;
        std::size_t i = slot.hash & mask;
        while (slots_[i].numberPlusOne != 0)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

} // namespace kelvane
