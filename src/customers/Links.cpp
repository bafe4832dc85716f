/*
 * Builds the chat and order links from customer data and hands them to the shell through the host.
 * The two chat commands check the current row first, then build a link and pass it to openLink.
 * When the shell refuses it, reportUnopenedLink offers the text for the clipboard, and the command
 * still returns false.
 */
#include "customers/Links.h"

#include "customers/LinkSettings.h"
#include "state/Host.h"

namespace kelvane {

namespace {

bool isUnreserved(unsigned char c)
{
    // Explicit ASCII ranges keep the result independent of the locale, and bytes of 0x80 and above
    // always fall outside them.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' ||
           c == '_';
}

// A cell of spaces gives no usable link either.
bool isBlank(const std::string &text)
{
    return text.find_first_not_of(" \t") == std::string::npos;
}

} // namespace

std::string PercentEncode(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // char may be signed: without the cast, a byte of a Chinese character could be negative
        // and the shift below would index before kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte)) {
            encoded += c;
        } else {
            // The high half of the byte comes first: 0xE4 gives 14 and 4, so it is written %E4,
            // and the three UTF-8 bytes of 中 become %E4%B8%AD.
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string qqChatLink(std::string_view qq)
{
    return "tencent://message/?uin=" + PercentEncode(qq) + "&Site=vexa_com&Menu=yes";
}

std::string marketplaceChatLink(const LinkSettings &links, std::string_view account)
{
    // The account is UTF-8 inside the program already, which is what the link's charset declares.
    return links.chatLinkBase + "/getcid.aw?v=2&uid=" + PercentEncode(account) +
           "&site=cntaobao&s=1&groupid=0&charset=utf-8";
}

std::string orderPageLink(const LinkSettings &links, std::string_view orderNumber)
{
    return links.orderPageBase + "/trade/detail/trade_item_detail.htm?bizOrderId=" + PercentEncode(orderNumber);
}

bool openLink(Host &host, const std::string &link)
{
    if (host.openWithShell(link))
        return true;
    reportUnopenedLink(host, link);
    return false;
}

void reportUnopenedLink(Host &host, const std::string &link)
{
    // The seller can still paste the link into a browser or a chat by hand.
    if (host.ask(unopenedLinkQuestion(link)))
        host.setClipboardText(link);
}

std::string unopenedLinkQuestion(const std::string &link)
{
    return "无法打开链接：" + link + "\r\n\r\n是否复制这个链接？";
}

bool chatByQq(Host &host, const std::optional<CustomerRow> &current)
{
    if (!current) {
        host.notice("请选择一个客户！");
        return false;
    }
    // The blank test only decides whether to go on; the cell is not trimmed, so spaces around a
    // number are encoded into the link as %20.
    if (isBlank(current->qq)) {
        host.notice("该客户没有QQ号！");
        return false;
    }
    return openLink(host, qqChatLink(current->qq));
}

bool chatByAccount(Host &host, const LinkSettings &links, const std::optional<CustomerRow> &current)
{
    if (!current) {
        host.notice("请选择一个客户！");
        return false;
    }
    if (isBlank(current->ww)) {
        host.notice("该客户没有淘宝账号！");
        return false;
    }
    return openLink(host, marketplaceChatLink(links, current->ww));
}

} // namespace kelvane
