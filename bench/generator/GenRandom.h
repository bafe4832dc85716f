// A small deterministic random source: the same seed gives the same data on every platform and
// compiler (std:: distributions do not promise that).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvane::gen {

// Streams keep the values of buyers, orders, items and so on independent of each other.
enum class Stream : std::uint64_t {
    Buyer = 1,
    Order,
    BuyerOfOrder,
    RepeatedRow,
    Attributes,
    ItemRows,
    QqLines,
    Customer,
    DatabaseOrder,
};

class GenRandom {
public:
    explicit GenRandom(std::uint64_t seed) : state_(seed) {}
    // The source for one record: a pure function of the seed, the stream and the record's index.
    GenRandom(std::uint64_t seed, Stream stream, std::uint64_t index);

    std::uint64_t next();
    // A value in [0, bound); bound 0 gives 0.
    std::uint64_t below(std::uint64_t bound);
    // A value in [low, high].
    std::int64_t between(std::int64_t low, std::int64_t high);
    // True in `percent` cases out of a hundred.
    bool chance(unsigned percent);
    // `count` decimal digits, the first one not zero.
    std::string digits(int count);

    template <typename Table> const auto &pick(const Table &table) { return table[below(std::size(table))]; }

private:
    std::uint64_t state_;
};

} // namespace kelvane::gen
