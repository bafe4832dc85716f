/*
 * Checks a matcher that finds all keywords contained in a text in one call. contained collects the
 * reported indices, and the tests compare them with hand-picked sets and, for random words, with a
 * plain search for each keyword.
 */
#include "stats/KeywordMatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

using namespace kelvane;

namespace {

std::set<std::uint32_t> contained(const KeywordMatcher &matcher, std::string_view text)
{
    // Raised before each call, so it differs from the zeros in a fresh seen; a stamp of 0 could
    // not be told from them.
    static std::uint32_t stamp = 0;
    std::vector<std::uint32_t> seen(matcher.keywordCount(), 0);
    std::set<std::uint32_t> found;
    std::vector<std::uint32_t> order;
    matcher.forEachContained(text, ++stamp, seen, [&](std::uint32_t k) {
        order.push_back(k);
        found.insert(k);
    });
    // The set drops repeats and the vector keeps them, so unequal sizes reveal one.
    EXPECT_EQ(order.size(), found.size()) << "a keyword was reported twice for one text";
    return found;
}

std::string lower(std::string text)
{
    // Changes A to Z only. The bytes of multi-byte UTF-8 characters lie outside that range and
    // stay as they are.
    for (char &c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

} // namespace

TEST(KeywordMatcher, findsOverlappingAndNestedKeywords)
{
    const std::vector<std::string_view> keywords = {"he", "she", "his", "hers", "广东", "广东省深圳", "深圳"};
    const KeywordMatcher matcher(keywords);
    // she starts at the second letter, he and hers both at the third, so the matches overlap and
    // nest.
    EXPECT_EQ(contained(matcher, "ushers"), (std::set<std::uint32_t>{0, 1, 3}));
    EXPECT_EQ(contained(matcher, "广东省深圳市"), (std::set<std::uint32_t>{4, 5, 6}));
    EXPECT_EQ(contained(matcher, "广东深圳"), (std::set<std::uint32_t>{4, 6}));
    EXPECT_EQ(contained(matcher, "hishishe"), (std::set<std::uint32_t>{0, 1, 2}));
    EXPECT_TRUE(contained(matcher, "").empty());
}

TEST(KeywordMatcher, latinLettersMatchInEitherCaseAndEmptyKeywordsNever)
{
    const std::vector<std::string_view> keywords = {"ABC旗舰店", "", "xyz"};
    // The empty keyword still takes up index 1, so xyz is reported as 2.
    const KeywordMatcher matcher(keywords);
    EXPECT_EQ(contained(matcher, "abc旗舰店"), (std::set<std::uint32_t>{0}));
    EXPECT_EQ(contained(matcher, "店铺XyZ"), (std::set<std::uint32_t>{2}));
}

TEST(KeywordMatcher, neverMatchesAcrossCharacterBoundaries)
{
    // In GBK "氨薄" is B0 B1 B1 A1, which holds "北" (B1 B1) across the two characters; in UTF-8 it does not.
    const std::vector<std::string_view> keywords = {"北"};
    const KeywordMatcher matcher(keywords);
    EXPECT_TRUE(contained(matcher, "氨薄").empty());
    EXPECT_EQ(contained(matcher, "河北省"), (std::set<std::uint32_t>{0}));
}

TEST(KeywordMatcher, agreesWithAPlainSearchOverManyKeywords)
{
    // The fixed seed gives the same words on each run, so a failure can be repeated.
    std::mt19937 random(7);
    const std::vector<std::string> syllables = {"a", "B", "ab", "广", "东", "省", "市", "区", "路", "%", "_"};
    auto word = [&](int maxParts) {
        std::string text;
        const int parts = 1 + static_cast<int>(random() % static_cast<unsigned>(maxParts));
        for (int i = 0; i < parts; ++i)
            text += syllables[random() % syllables.size()];
        return text;
    };
    std::vector<std::string> keywords;
    // With so few syllables many of the 3000 keywords are equal, and the plain search expects the
    // index of each copy.
    for (int i = 0; i < 3000; ++i)
        keywords.push_back(word(4));
    // The views point into keywords, so the vector has to be complete by here; growing it later
    // could leave them dangling.
    const KeywordMatcher matcher(std::vector<std::string_view>(keywords.begin(), keywords.end()));
    for (int t = 0; t < 300; ++t) {
        const std::string text = word(12);
        std::set<std::uint32_t> expected;
        for (std::size_t k = 0; k < keywords.size(); ++k) {
            if (lower(text).find(lower(keywords[k])) != std::string::npos)
                expected.insert(static_cast<std::uint32_t>(k));
        }
        ASSERT_EQ(contained(matcher, text), expected) << text;
    }
}
