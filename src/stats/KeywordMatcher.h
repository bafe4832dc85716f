// Finds which of many keywords occur in a text, in one pass over the text whatever the number of keywords
// (an Aho-Corasick automaton over the UTF-8 bytes). Latin letters match in either case. A UTF-8 keyword can
// only match whole characters of a UTF-8 text, so no character is ever cut in half.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kelvane {

class KeywordMatcher {
public:
    // Keyword i of the list is reported as i. Empty keywords never match.
    explicit KeywordMatcher(const std::vector<std::string_view> &keywords);

    // Calls found(i) for every keyword i contained in the text, once per keyword even when it occurs more
    // than once. `stamp` must differ between calls (a row counter); `seen` is the caller's scratch, one entry
    // per keyword, initially 0, so that nothing is allocated per text.
    template <typename Found>
    void forEachContained(std::string_view text, std::uint32_t stamp, std::vector<std::uint32_t> &seen,
                          Found &&found) const
    {
        std::int32_t state = 0;
        for (const char c : text) {
            state = next(state, fold_[static_cast<unsigned char>(c)]);
            const auto s = static_cast<std::size_t>(state);
            if (!(hasOutput_[s / 64] >> (s % 64) & 1))
                continue;
            for (std::int32_t hit = states_[s].output; hit >= 0; hit = outputs_[static_cast<std::size_t>(hit)].next) {
                const std::uint32_t keyword = outputs_[static_cast<std::size_t>(hit)].keyword;
                if (seen[keyword] != stamp) {
                    seen[keyword] = stamp;
                    found(keyword);
                }
            }
        }
    }

    std::size_t keywordCount() const { return keywordCount_; }

private:
    struct Edge {
        unsigned char byte;
        std::int32_t target;
    };
    struct State {
        std::uint32_t firstEdge = 0; // edges_[firstEdge, firstEdge + edgeCount), sorted by byte
        std::uint16_t edgeCount = 0;
        unsigned char onlyByte = 0; // the byte of the one edge of a state with one; its target is the next state
        std::int32_t fail = 0;
        std::int32_t output = -1; // first entry of this state's output chain in outputs_, or -1
    };
    struct Output {
        std::uint32_t keyword;
        std::int32_t next; // the next entry of the chain, or -1
    };

    std::int32_t child(std::int32_t state, unsigned char byte) const;
    std::int32_t next(std::int32_t state, unsigned char byte) const
    {
        // States with a dense row (the root, the shallow states, every state of a small automaton) answer
        // every byte at once; the others fall back along their failure links to one that does.
        for (;;) {
            if (static_cast<std::size_t>(state) < denseCount_)
                return dense_[static_cast<std::size_t>(state) * 256 + byte];
            const State &info = states_[static_cast<std::size_t>(state)];
            if (info.edgeCount == 1) {
                // Most states past the top have one edge, to the state numbered after them.
                if (info.onlyByte == byte)
                    return state + 1;
            } else if (info.edgeCount > 1) {
                const std::int32_t target = child(state, byte);
                if (target >= 0)
                    return target;
            }
            state = info.fail;
        }
    }

    std::array<unsigned char, 256> fold_{};
    std::vector<std::int32_t> dense_; // 256 complete transitions for each of the states 0 to denseCount_ - 1
    std::size_t denseCount_ = 0;
    std::vector<std::uint64_t> hasOutput_; // one bit per state: does any keyword end here
    std::vector<State> states_;
    std::vector<Edge> edges_;
    std::vector<Output> outputs_;
    std::size_t keywordCount_ = 0;
};

} // namespace kelvane
