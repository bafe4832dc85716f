#include "stats/KeywordMatcher.h"

#include <algorithm>
#include <deque>

namespace kelvane {

namespace {

struct TrieNode {
    std::vector<std::pair<unsigned char, std::int32_t>> children;
    std::vector<std::uint32_t> keywords;
};

std::int32_t findChild(const TrieNode &node, unsigned char byte)
{
    for (const auto &[b, target] : node.children) {
        if (b == byte)
            return target;
    }
    return -1;
}

} // namespace

KeywordMatcher::KeywordMatcher(const std::vector<std::string_view> &keywords) : keywordCount_(keywords.size())
{
    for (int byte = 0; byte < 256; ++byte)
        fold_[static_cast<std::size_t>(byte)] =
            static_cast<unsigned char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);

    std::vector<TrieNode> trie(1);
    for (std::size_t i = 0; i < keywords.size(); ++i) {
        if (keywords[i].empty())
            continue;
        std::int32_t node = 0;
        for (const char c : keywords[i]) {
            const unsigned char byte = fold_[static_cast<unsigned char>(c)];
            std::int32_t next = findChild(trie[static_cast<std::size_t>(node)], byte);
            if (next < 0) {
                next = static_cast<std::int32_t>(trie.size());
                trie[static_cast<std::size_t>(node)].children.emplace_back(byte, next);
                trie.emplace_back();
            }
            node = next;
        }
        trie[static_cast<std::size_t>(node)].keywords.push_back(static_cast<std::uint32_t>(i));
    }

    states_.resize(trie.size());
    for (std::size_t s = 0; s < trie.size(); ++s) {
        auto &children = trie[s].children;
        std::sort(children.begin(), children.end());
        states_[s].firstEdge = static_cast<std::uint32_t>(edges_.size());
        states_[s].edgeCount = static_cast<std::uint32_t>(children.size());
        for (const auto &[byte, target] : children)
            edges_.push_back({byte, target});
    }

    // Which states get a dense row: all of a small automaton, else those within two bytes of the root (the
    // first byte of a Chinese character and the next), where matching spends most of its steps. More rows
    // measured slower: they no longer stay in the cache.
    constexpr std::size_t kSmallAutomaton = 2048;
    constexpr int kDenseDepth = 2;
    std::vector<int> depth(trie.size(), 0);

    // Breadth first, so that a state's failure target (always shallower) is complete before the state.
    std::deque<std::int32_t> queue{0};
    auto addOutputs = [&](std::int32_t state) {
        State &info = states_[static_cast<std::size_t>(state)];
        std::int32_t chain = state == 0 ? -1 : states_[static_cast<std::size_t>(info.fail)].output;
        const auto &own = trie[static_cast<std::size_t>(state)].keywords;
        for (auto it = own.rbegin(); it != own.rend(); ++it) {
            outputs_.push_back({*it, chain});
            chain = static_cast<std::int32_t>(outputs_.size() - 1);
        }
        info.output = chain;
    };
    auto addDenseRow = [&](std::int32_t state) {
        State &info = states_[static_cast<std::size_t>(state)];
        info.dense = static_cast<std::int32_t>(dense_.size() / 256);
        dense_.resize(dense_.size() + 256, 0);
        std::int32_t *row = dense_.data() + static_cast<std::size_t>(info.dense) * 256;
        // A byte without an edge goes where the failure target sends it (shallower, so complete already).
        for (int byte = 0; byte < 256 && state != 0; ++byte)
            row[byte] = next(info.fail, static_cast<unsigned char>(byte));
        for (const auto &[byte, target] : trie[static_cast<std::size_t>(state)].children)
            row[byte] = target;
    };
    while (!queue.empty()) {
        const std::int32_t state = queue.front();
        queue.pop_front();
        addOutputs(state);
        if (trie.size() <= kSmallAutomaton || depth[static_cast<std::size_t>(state)] <= kDenseDepth)
            addDenseRow(state);
        for (const auto &[byte, target] : trie[static_cast<std::size_t>(state)].children) {
            depth[static_cast<std::size_t>(target)] = depth[static_cast<std::size_t>(state)] + 1;
            states_[static_cast<std::size_t>(target)].fail =
                state == 0 ? 0 : next(states_[static_cast<std::size_t>(state)].fail, byte);
            queue.push_back(target);
        }
    }
}

std::int32_t KeywordMatcher::child(std::int32_t state, unsigned char byte) const
{
    const State &info = states_[static_cast<std::size_t>(state)];
    const Edge *first = edges_.data() + info.firstEdge;
    const Edge *last = first + info.edgeCount;
    if (info.edgeCount <= 8) {
        for (const Edge *edge = first; edge != last; ++edge) {
            if (edge->byte == byte)
                return edge->target;
        }
        return -1;
    }
    const Edge *found = std::lower_bound(first, last, byte, [](const Edge &e, unsigned char b) { return e.byte < b; });
    return found != last && found->byte == byte ? found->target : -1;
}

} // namespace kelvane
