/*
 * Checks which characters SanitizeText replaces in UTF-8 text and that other text, line breaks
 * included, passes through unchanged.
 */
#include "customers/SanitizeText.h"

#include <gtest/gtest.h>

using kelvane::SanitizeText;

TEST(SanitizeText, replacesTheFourCharactersAndKeepsEverythingElse)
{
    struct Case {
        const char *input;
        const char *expected;
    };
    // A double quote is dropped, not replaced: say "hi" loses two characters, while ' , and = each
    // become one full-width or typographic character.
    const Case cases[] = {
        {"it's", "it’s"},
        {"say \"hi\"", "say hi"},
        {"a,b,c", "a，b，c"},
        {"=1+1", "〓1+1"},
        {"O'Neil,\"VIP\"=yes", "O’Neil，VIP〓yes"},
        {"张三 abc123 ！？\r\n第二行", "张三 abc123 ！？\r\n第二行"},
        {"😀,ä", "😀，ä"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SanitizeText(c.input), c.expected) << c.input;
}

TEST(SanitizeText, resultBytesAreTheGbkCharactersNamedForTheReplacements)
{
    // ’ ， 〓 as UTF-8: the characters whose GBK bytes are A1AF, A3AC and A1FE.
    EXPECT_EQ(SanitizeText("',="), "\xE2\x80\x99\xEF\xBC\x8C\xE3\x80\x93");
}
