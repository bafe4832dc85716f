#include "stats/KeywordMatcher.h"

#include <algorithm>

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

    // Which states get a dense row: all of a small automaton, else those within two bytes of the root (the
    // first byte of a Chinese character and the next), where matching spends most of its steps. Rows for more
    // states would no longer stay in the processor's cache.
    constexpr std::size_t kSmallAutomaton = 2048;
    constexpr int kDenseDepth = 2;

    // Breadth-first order: a state's failure target (always shallower) is complete before the state.
    std::vector<std::int32_t> breadthFirst{0};
    std::vector<int> depth(trie.size(), 0);
    for (std::size_t i = 0; i < breadthFirst.size(); ++i) {
        auto &children = trie[static_cast<std::size_t>(breadthFirst[i])].children;
        std::sort(children.begin(), children.end());
        for (const auto &[byte, target] : children) {
            depth[static_cast<std::size_t>(target)] = depth[static_cast<std::size_t>(breadthFirst[i])] + 1;
            breadthFirst.push_back(target);
        }
    }
    auto isDense = [&](std::int32_t node) {
        return trie.size() <= kSmallAutomaton || depth[static_cast<std::size_t>(node)] <= kDenseDepth;
    };

    // Numbers: the dense states first, so that a number alone tells whether it has a row; then the others
    // depth first, so that the states along a keyword lie next to each other in memory.
    std::vector<std::int32_t> newOf(trie.size(), -1);
    std::int32_t number = 0;
    for (const std::int32_t node : breadthFirst) {
        if (isDense(node))
            newOf[static_cast<std::size_t>(node)] = number++;
    }
    denseCount_ = static_cast<std::size_t>(number);
    std::vector<std::int32_t> stack{0};
    while (!stack.empty()) {
        const std::int32_t node = stack.back();
        stack.pop_back();
        if (newOf[static_cast<std::size_t>(node)] < 0)
            newOf[static_cast<std::size_t>(node)] = number++;
        const auto &children = trie[static_cast<std::size_t>(node)].children;
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(it->second);
    }
    std::vector<std::int32_t> oldOf(trie.size());
    for (std::size_t node = 0; node < trie.size(); ++node)
        oldOf[static_cast<std::size_t>(newOf[node])] = static_cast<std::int32_t>(node);

    states_.resize(trie.size());
    for (std::size_t s = 0; s < trie.size(); ++s) {
        const auto &children = trie[static_cast<std::size_t>(oldOf[s])].children;
        states_[s].firstEdge = static_cast<std::uint32_t>(edges_.size());
        // A byte has at most 256 edges.
        states_[s].edgeCount = static_cast<std::uint16_t>(children.size());
        states_[s].onlyByte = children.size() == 1 ? children.front().first : 0;
        for (const auto &[byte, target] : children)
            edges_.push_back({byte, newOf[static_cast<std::size_t>(target)]});
    }

    dense_.assign(denseCount_ * 256, 0);
    hasOutput_.assign(trie.size() / 64 + 1, 0);
    for (const std::int32_t node : breadthFirst) {
        const auto s = static_cast<std::size_t>(newOf[static_cast<std::size_t>(node)]);
        State &info = states_[s];
        // Output: the state's own keywords, then those of its failure target.
        std::int32_t chain = s == 0 ? -1 : states_[static_cast<std::size_t>(info.fail)].output;
        const auto &own = trie[static_cast<std::size_t>(node)].keywords;
        for (auto it = own.rbegin(); it != own.rend(); ++it) {
            outputs_.push_back({*it, chain});
            chain = static_cast<std::int32_t>(outputs_.size() - 1);
        }
        info.output = chain;
        if (chain >= 0)
            hasOutput_[s / 64] |= std::uint64_t{1} << (s % 64);
        // A dense row: a byte without an edge goes where the failure target sends it.
        if (s < denseCount_) {
            std::int32_t *row = dense_.data() + s * 256;
            for (int byte = 0; byte < 256 && s != 0; ++byte)
                row[byte] = next(info.fail, static_cast<unsigned char>(byte));
            for (std::uint32_t e = info.firstEdge; e < info.firstEdge + info.edgeCount; ++e)
                row[edges_[e].byte] = edges_[e].target;
        }
        for (std::uint32_t e = info.firstEdge; e < info.firstEdge + info.edgeCount; ++e)
            states_[static_cast<std::size_t>(edges_[e].target)].fail = s == 0 ? 0 : next(info.fail, edges_[e].byte);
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
