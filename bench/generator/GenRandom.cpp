/*
 * A SplitMix64 generator: the state advances by a fixed odd step and mix() scrambles it into the
 * result.
 */
#include "GenRandom.h"

namespace kelvane::gen {

namespace {

std::uint64_t mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

} // namespace

// The stream number fills the top byte, so seeds below 2^56 start apart in each stream. Mixing
// again after adding the index keeps neighbouring records from running through overlapping states.
GenRandom::GenRandom(std::uint64_t seed, Stream stream, std::uint64_t index)
    : state_(mix(mix(seed ^ (static_cast<std::uint64_t>(stream) << 56)) + index))
{
}

std::uint64_t GenRandom::next()
{
    state_ += 0x9e3779b97f4a7c15ULL;
    return mix(state_);
}

std::uint64_t GenRandom::below(std::uint64_t bound)
{
    return bound == 0 ? 0 : next() % bound;
}

// Needs low <= high.
std::int64_t GenRandom::between(std::int64_t low, std::int64_t high)
{
    return low + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(high - low) + 1));
}

bool GenRandom::chance(unsigned percent)
{
    return below(100) < percent;
}

std::string GenRandom::digits(int count)
{
    std::string text;
    text.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        text += static_cast<char>('0' + (i == 0 ? 1 + below(9) : below(10)));
    return text;
}

} // namespace kelvane::gen
