#include "stats/KeywordFiles.h"
#include "state/AppPaths.h"
#include "store/FileIo.h"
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
    const std::string text = "河北\r\n\r\n广东 \r\n𠀾路\r\n";
    ASSERT_TRUE(writeKeywordFile(file, text));
    EXPECT_EQ(FileIo::readAll(file), utf8ToGbk(text));
    EXPECT_EQ(FileIo::readAll(file)->substr(0, 6), "\xBA\xD3\xB1\xB1\r\n");
    EXPECT_EQ(readKeywordFile(file), text);
}

TEST(KeywordFiles, aMissingUnreadableOrForeignFileReadsAsEmpty)
{
    TempFolder folder;
    EXPECT_EQ(readKeywordFile(folder.path() / "missing.qz"), "");
    std::filesystem::create_directory(folder.path() / "folder.qz");
    EXPECT_EQ(readKeywordFile(folder.path() / "folder.qz"), "");
    const std::vector<std::string> foreign = {"河北\r\n广东",
                                              "\xEF\xBB\xBF"
                                              "abc",
                                              std::string("a\0b\0", 4), "\x81\x20\x81\x7F"};
    for (const std::string &bytes : foreign) {
        ASSERT_TRUE(FileIo::writeAll(folder.path() / "x.qz", bytes));
        EXPECT_EQ(readKeywordFile(folder.path() / "x.qz"), "");
    }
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
    EXPECT_EQ(analysisKeywords(list).size(), 34u);
}

TEST(DefaultProvinces, anEmptyBoxGetsTheListWithoutAQuestion)
{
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
    EXPECT_EQ(defaultProvinceText(host, "河北"), std::nullopt);
    host.answerNext(MessageResult::Yes);
    EXPECT_EQ(defaultProvinceText(host, "河北"), std::string(kDefaultProvinceList));
    const auto shown = host.messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "是否替换当前所有的关键字？替换后无法恢复！");
    EXPECT_EQ(shown[0].caption, "lumora提醒您：");
    EXPECT_EQ(shown[0].style & MessageStyle::ButtonMask, MessageStyle::YesNo);
    EXPECT_TRUE(shown[0].style & MessageStyle::DefaultButton2); // the typed list is not lost by Enter
}
