/*
 * Checks how keyword lists travel between the analysis window and their files: the path for each
 * field, writing as GBK, and reading back with the encoding worked out from the bytes. A read
 * yields a state and a text, and the cases tell a missing file, a folder and undecodable bytes
 * apart. The last tests cover the built-in province list, which fills a blank box at once but
 * replaces typed keywords only after a confirmed question.
 */
#include "stats/KeywordFiles.h"
#include "state/AppPaths.h"
#include "store/disk/FileIo.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "text/GbkCodec.h"

#include <gtest/gtest.h>

using namespace kelvane;
using namespace kelvane::test;

TEST(KeywordFiles, eachFieldHasItsFileInTheDataFolder)
{
    const AppPaths paths{"/程序"};
    EXPECT_EQ(keywordFile(paths, AnalysisField::Address), paths.dataFolder() / "a.qz");
    EXPECT_EQ(keywordFile(paths, AnalysisField::ShopName), paths.dataFolder() / "b.qz");
}

TEST(KeywordFiles, theTextIsWrittenUnchangedAsGbkAndReadBack)
{
    TempFolder folder;
    const auto file = folder.path() / "a.qz";
    // The blank line and the trailing space must survive, since the file keeps the text as typed
    // and not the cleaned keyword list. 𠀾 lies outside the two-byte GBK range, so it shows that
    // such characters survive the round trip too.
    const std::string text = "河北\r\n\r\n广东 \r\n𠀾路\r\n";
    ASSERT_TRUE(writeKeywordFile(file, text));
    EXPECT_EQ(FileIo::readAll(file), utf8ToGbk(text));
    // These literal bytes check the encoding independently of utf8ToGbk: two characters of two
    // bytes each plus CR LF make six.
    EXPECT_EQ(FileIo::readAll(file)->substr(0, 6), "\xBA\xD3\xB1\xB1\r\n");
    EXPECT_EQ(readKeywordFile(file).state, KeywordFileText::State::Read);
    EXPECT_EQ(readKeywordFile(file).text, text);
}

// UTF-16 text: the byte-order mark when asked for, then each character's two bytes in the given order.
std::string utf16(const std::u16string &text, bool littleEndian)
{
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        // The brace form builds the string from exactly two chars, so a zero byte is kept. CR, for
        // instance, becomes 0D 00 in little-endian order.
        bytes += littleEndian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

// Lists saved by other editors are read in their own encoding, whatever the window itself writes.
TEST(KeywordFiles, utf8AndUtf16WithItsMarkAreReadAsWhatTheyAre)
{
    TempFolder folder;
    const std::string text = "河北\r\n广东 \r\n𠀾路";
    // Here 𠀾 is a surrogate pair, D840 DC3E, so utf16 writes it as two units of two bytes each.
    const std::u16string text16 = u"河北\r\n广东 \r\n𠀾路";
    const std::pair<const char *, std::string> cases[] = {
        {"GBK", utf8ToGbk(text)},
        {"UTF-8", text},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + text},
        {"UTF-16 LE", utf16(text16, true)},
        {"UTF-16 BE", utf16(text16, false)},
    };
    for (const auto &[name, bytes] : cases) {
        ASSERT_TRUE(FileIo::writeAll(folder.path() / "x.qz", bytes));
        const KeywordFileText read = readKeywordFile(folder.path() / "x.qz");
        EXPECT_EQ(read.state, KeywordFileText::State::Read) << name;
        EXPECT_EQ(read.text, text) << name;
    }
    ASSERT_TRUE(FileIo::writeAll(folder.path() / "ascii.qz", "abc\r\n"));
    // Pure ASCII has the same bytes in GBK and UTF-8, so either reading gives this text.
    EXPECT_EQ(readKeywordFile(folder.path() / "ascii.qz").text, "abc\r\n");
}

TEST(KeywordFiles, aMissingFileIsNoListAndAnUnknownEncodingIsSaid)
{
    TempFolder folder;
    EXPECT_EQ(readKeywordFile(folder.path() / "missing.qz").state, KeywordFileText::State::Missing);
    std::filesystem::create_directory(folder.path() / "folder.qz");
    EXPECT_EQ(readKeywordFile(folder.path() / "folder.qz").state, KeywordFileText::State::NotAFile);
    // Explicit lengths keep the bytes after an embedded NUL, where a plain literal would be cut
    // off. In the second case 20 and 7F cannot be the second byte of a GBK pair, and 81 cannot
    // start a UTF-8 character.
    const std::vector<std::string> unknown = {
        std::string("a\0b\0", 4),                   // UTF-16 without its mark
        "\x81\x20\x81\x7F",                         // neither UTF-8 nor GBK
        "\xEF\xBB\xBF\xBA\xD3\xB1\xB1",             // marked as UTF-8, but GBK
        "\xFF\xFE\x33",                             // an odd number of UTF-16 bytes
        std::string("\xFF\xFE\x00\x00\x33\x00", 6), // a NUL character
    };
    for (const std::string &bytes : unknown) {
        ASSERT_TRUE(FileIo::writeAll(folder.path() / "x.qz", bytes));
        const KeywordFileText read = readKeywordFile(folder.path() / "x.qz");
        EXPECT_EQ(read.state, KeywordFileText::State::UnknownEncoding) << bytes;
        // No partly decoded text may come back with the failure state.
        EXPECT_EQ(read.text, "");
    }
    EXPECT_EQ(std::string(kUnknownKeywordEncodingMessage), "关键字文件的编码无法识别");
}

TEST(KeywordFiles, aWriteIntoAFileWhereAFolderIsExpectedFails)
{
    TempFolder folder;
    ASSERT_TRUE(FileIo::writeAll(folder.path() / "data", "x"));
    EXPECT_FALSE(writeKeywordFile(folder.path() / "data" / "a.qz", "河北"));
}

TEST(KeywordFiles, theProvinceListHasThe34LinesFromHebeiToMacau)
{
    const std::string list = kDefaultProvinceList;
    EXPECT_TRUE(list.starts_with("河北\r\n山西\r\n"));
    EXPECT_TRUE(list.ends_with("\r\n香港\r\n澳门"));
    // analysisKeywords drops blank lines and repeats, so this counts 34 different names.
    EXPECT_EQ(analysisKeywords(list).size(), 34u);
}

TEST(DefaultProvinces, anEmptyBoxGetsTheListWithoutAQuestion)
{
    // A box holding only blanks and line breaks counts as empty too.
    for (const char *box : {"", " \r\n\r\n"}) {
        ScriptedHost host;
        EXPECT_EQ(defaultProvinceText(host, box), std::string(kDefaultProvinceList));
        EXPECT_TRUE(host.messages().empty());
    }
}

TEST(DefaultProvinces, keywordsAreReplacedOnlyWhenTheUserSaysYes)
{
    ScriptedHost host;
    host.answerNext(MessageResult::No);
    // No value means the box is to stay as it is.
    EXPECT_EQ(defaultProvinceText(host, "河北"), std::nullopt);
    host.answerNext(MessageResult::Yes);
    EXPECT_EQ(defaultProvinceText(host, "河北"), std::string(kDefaultProvinceList));
    const auto shown = host.messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "是否替换当前所有的关键字？替换后无法恢复！");
    EXPECT_EQ(shown[0].caption, "lumora提醒您：");
    // The mask picks the button set out of the style, which also carries other flags such as the
    // default button.
    EXPECT_EQ(shown[0].style & MessageStyle::ButtonMask, MessageStyle::YesNo);
    EXPECT_TRUE(shown[0].style & MessageStyle::DefaultButton2); // the typed list is not lost by Enter
}
