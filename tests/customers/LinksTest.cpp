/*
 * Checks the links opened for a customer and the settings file that supplies their base addresses.
 * The builders are compared as whole strings, so a changed parameter order fails too. The chat
 * commands run against a scripted host, which keeps what was opened, shown and copied, so a
 * refusal can be told from a success. The settings tests load links.ini from a temporary folder
 * and read it back from the disk, because loading also writes what the file lacks.
 */
#include "customers/Links.h"
#include "customers/LinkSettings.h"
#include "state/AppPaths.h"
#include "store/disk/FileIo.h"
#include "store/disk/IniFile.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "text/GbkCodec.h"

#include <gtest/gtest.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// Undoes the encoding for the round trip below. It expects well-formed escapes: std::stoi throws
// when the text after a "%" does not begin with a number. A "%" with fewer than two characters
// behind it is copied as it stands.
std::string percentDecode(const std::string &text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            bytes += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            // Steps over the two digits, and the loop's own ++i over the last place: in "%20b" i
            // goes from 0 to 2, then to 3, the "b".
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

CustomerRow rowWith(const std::string &qq, const std::string &ww)
{
    CustomerRow row;
    row.id = 7;
    row.qq = qq;
    row.ww = ww;
    return row;
}

} // namespace

TEST(PercentEncode, encodesEveryByteButLettersDigitsDotDashUnderscore)
{
    struct Case {
        const char *input;
        const char *expected;
    };
    // The encoding works on UTF-8 bytes, so the two characters of "张三" give six escapes. A space
    // becomes %20 and not "+", and "~" is escaped although RFC 3986 would let it stand.
    const Case cases[] = {
        {"abc123", "abc123"},
        {"A.b-c_D", "A.b-c_D"},
        {"张三", "%E5%BC%A0%E4%B8%89"},
        {"a b'c+d~e", "a%20b%27c%2Bd%7Ee"},
        {"x&uid=1#?/", "x%26uid%3D1%23%3F%2F"},
        {"%", "%25"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PercentEncode(c.input), c.expected) << c.input;
}

TEST(PercentEncode, decodingGivesBackEveryByte)
{
    std::string all;
    // The counter is an int because an unsigned char would never reach 256. Byte 0 is left out, so
    // 255 bytes make the round trip.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(percentDecode(PercentEncode(all)), all);
}

TEST(Links, haveTheirFixedShapes)
{
    const LinkSettings links = defaultLinkSettings();
    EXPECT_EQ(qqChatLink("10001"), "tencent://message/?uin=10001&Site=vexa_com&Menu=yes");
    EXPECT_EQ(marketplaceChatLink(links, "张三"),
              "http://amos.alicdn.com/getcid.aw?v=2&uid=%E5%BC%A0%E4%B8%89&site=cntaobao&s=1&groupid=0&charset=utf-8");
    EXPECT_EQ(orderPageLink(links, "2865412039876543"),
              "https://trade.taobao.com/trade/detail/trade_item_detail.htm?bizOrderId=2865412039876543");
}

TEST(Links, craftedCellsCannotAddParameters)
{
    const LinkSettings links = defaultLinkSettings();
    // "&" and "=" from the cell become %26 and %3D, so the whole cell stays the value of uin and
    // the link keeps its single Menu=yes.
    EXPECT_EQ(qqChatLink("1&Menu=no"), "tencent://message/?uin=1%26Menu%3Dno&Site=vexa_com&Menu=yes");
    EXPECT_EQ(orderPageLink(links, "1&x=2"),
              "https://trade.taobao.com/trade/detail/trade_item_detail.htm?bizOrderId=1%26x%3D2");
}

TEST(Links, chatCommandsOpenTheCurrentRowsLink)
{
    ScriptedHost host;
    const LinkSettings links = defaultLinkSettings();
    EXPECT_TRUE(chatByQq(host, rowWith("10001", "buyer")));
    EXPECT_TRUE(chatByAccount(host, links, rowWith("10001", "buyer one")));
    EXPECT_EQ(host.openedTargets(),
              (std::vector<std::string>{
                  "tencent://message/?uin=10001&Site=vexa_com&Menu=yes",
                  "http://amos.alicdn.com/getcid.aw?v=2&uid=buyer%20one&site=cntaobao&s=1&groupid=0&charset=utf-8"}));
    EXPECT_TRUE(host.messages().empty());
}

TEST(Links, chatWithoutRowOrValueShowsNoticeAndOpensNothing)
{
    struct Case {
        std::optional<CustomerRow> row;
        bool byQq;
        const char *message;
    };
    // Where one value is missing the other is filled in, so the notice must be about the value
    // that the command needs. A QQ number of spaces alone counts as none.
    const Case cases[] = {
        {std::nullopt, true, "请选择一个客户！"},
        {std::nullopt, false, "请选择一个客户！"},
        {rowWith("", "buyer"), true, "该客户没有QQ号！"},
        {rowWith("  ", "buyer"), true, "该客户没有QQ号！"},
        {rowWith("10001", ""), false, "该客户没有淘宝账号！"},
    };
    for (const Case &c : cases) {
        // A new host for each case, so that exactly one message can be expected.
        ScriptedHost host;
        const bool opened = c.byQq ? chatByQq(host, c.row) : chatByAccount(host, defaultLinkSettings(), c.row);
        EXPECT_FALSE(opened);
        EXPECT_TRUE(host.openedTargets().empty());
        ASSERT_EQ(host.messages().size(), 1u);
        EXPECT_EQ(host.messages()[0].text, c.message);
        EXPECT_EQ(host.messages()[0].caption, "lumora提醒您：");
    }
}

// A shell that opens nothing, as a desktop without a browser or a QQ client.
class NoOpenerHost : public ScriptedHost {
public:
    bool openWithShell(const std::string &target) override
    {
        // The base class still handles the target as usual; its result is dropped and failure
        // reported instead.
        ScriptedHost::openWithShell(target);
        return false;
    }
};

TEST(Links, aLinkNothingCanOpenIsNamedAndCopiedWhenTheSellerSaysYes)
{
    const std::string link = "tencent://message/?uin=10001&Site=vexa_com&Menu=yes";
    for (const MessageResult answer : {MessageResult::Yes, MessageResult::No}) {
        NoOpenerHost host;
        host.answerNext(answer);
        // False for both answers: copying the link does not count as opening the chat.
        EXPECT_FALSE(chatByQq(host, rowWith("10001", "buyer")));
        ASSERT_EQ(host.messages().size(), 1u);
        EXPECT_EQ(host.messages()[0].text, "无法打开链接：" + link + "\r\n\r\n是否复制这个链接？");
        EXPECT_EQ(host.messages()[0].caption, "lumora提醒您：");
        // The mask leaves the button bits alone, so other style flags do not matter to this check.
        EXPECT_EQ(host.messages()[0].style & MessageStyle::ButtonMask, MessageStyle::YesNo);
        EXPECT_EQ(host.clipboard(),
                  answer == MessageResult::Yes ? std::vector<std::string>{link} : std::vector<std::string>{});
    }
}

TEST(LinkSettings, missingFileIsWrittenWithTheDefaults)
{
    TempFolder folder;
    const auto file = linkSettingsFile(AppPaths{folder.path()});
    EXPECT_EQ(file, folder.path() / "links.ini");
    const LinkSettings links = loadLinkSettings(file);
    EXPECT_EQ(links.chatLinkBase, "http://amos.alicdn.com");
    EXPECT_EQ(links.orderPageBase, "https://trade.taobao.com");
    EXPECT_EQ(links.productHomePage, "https://kelvane.example/");
    ASSERT_TRUE(std::filesystem::exists(file));
    // Read from the file itself, since the values returned above could be right without having
    // been written.
    EXPECT_EQ(IniFile::read(file, "链接", "OrderPageBase"), "https://trade.taobao.com");
    EXPECT_EQ(IniFile::read(file, "链接", "SupportGroupLink"), links.supportGroupLink);
}

TEST(LinkSettings, valuesInTheFileWinAndMissingKeysAreAdded)
{
    TempFolder folder;
    const auto file = folder.path() / "links.ini";
    ASSERT_TRUE(
        FileIo::writeAll(file, utf8ToGbk("[链接]\r\nOrderPageBase=https://orders.example\r\nChatLinkBase=\r\n")));
    const LinkSettings links = loadLinkSettings(file);
    EXPECT_EQ(links.orderPageBase, "https://orders.example");
    // The key is in the file with nothing after "=", and an empty value gives way to the default.
    EXPECT_EQ(links.chatLinkBase, "http://amos.alicdn.com");
    EXPECT_EQ(orderPageLink(links, "42"), "https://orders.example/trade/detail/trade_item_detail.htm?bizOrderId=42");
    EXPECT_EQ(IniFile::read(file, "链接", "ProductHelpArticle"), defaultLinkSettings().productHelpArticle);
    // Adding the missing keys must not write over the value that was already there.
    EXPECT_EQ(IniFile::read(file, "链接", "OrderPageBase"), "https://orders.example");
}
