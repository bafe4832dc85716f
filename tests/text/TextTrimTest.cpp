/*
 * Checks that trimming removes just the blanks the caller selects, and the ideographic space only
 * on request, leaving the inside of the text alone.
 */
#include "text/TextTrim.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvane {
namespace {

struct TrimCase {
    // Owns its characters because some rows are concatenated temporaries, which a view would
    // outlive.
    std::string text;
    std::string_view blanks;
    IdeographicSpace ideographicSpace;
    std::string trimmed;
};

TEST(TextTrim, cutsExactlyTheChosenBlanksFromBothEnds)
{
    // U+3000 takes three bytes in UTF-8, so it has to be matched as a unit.
    const std::string wide = "\xE3\x80\x80";
    // Both kinds of blank can alternate at one end, so cutting each kind once isn't enough.
    const TrimCase cases[] = {
        {" \t a b \r\n", kAsciiBlanks, IdeographicSpace::Keep, "a b"},
        {"\v a \f", kAsciiBlanks, IdeographicSpace::Keep, "\v a \f"},
        {"\v a \f", kAsciiWhiteSpace, IdeographicSpace::Keep, "a"},
        {"\ta\r\n", kSpacesAndTabs, IdeographicSpace::Keep, "a\r\n"},
        {wide + " 张三 " + wide, kAsciiBlanks, IdeographicSpace::Keep, wide + " 张三 " + wide},
        {" " + wide + " 张" + wide + "三\t" + wide + "\n", kAsciiBlanks, IdeographicSpace::Cut, "张" + wide + "三"},
        {wide + " \t" + wide, kAsciiBlanks, IdeographicSpace::Cut, ""},
        {"", kAsciiBlanks, IdeographicSpace::Cut, ""},
        {" \t\r\n ", kAsciiBlanks, IdeographicSpace::Keep, ""},
    };
    for (const TrimCase &c : cases)
        EXPECT_EQ(std::string(trimView(c.text, c.blanks, c.ideographicSpace)), c.trimmed) << c.text;
}

} // namespace
} // namespace kelvane
