// Chat links to a customer, the marketplace's order page and the product's pages.
#pragma once

#include "list/CustomerRow.h"

#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

class Host;
struct LinkSettings;

// Letters, digits, ".", "-" and "_" stay; every other byte becomes %XX (upper-case hex).
std::string PercentEncode(std::string_view bytes);

// The QQ number and the order number are encoded too, so that a crafted cell cannot add
// parameters to the link; digits pass unchanged.
std::string qqChatLink(std::string_view qq);
std::string marketplaceChatLink(const LinkSettings &links, std::string_view account);
std::string orderPageLink(const LinkSettings &links, std::string_view orderNumber);

// Opens the link with the shell; when nothing could open it, says so and offers to copy it.
bool openLink(Host &host, const std::string &link);

// What a link that nothing could open gets: the question unopenedLinkQuestion(link), and on 是 the link on
// the clipboard.
void reportUnopenedLink(Host &host, const std::string &link);
std::string unopenedLinkQuestion(const std::string &link);

// Chat with the customer of the list's current row; a notice, and nothing opened, when there is
// no current row or its QQ number or account is empty.
bool chatByQq(Host &host, const std::optional<CustomerRow> &current);
bool chatByAccount(Host &host, const LinkSettings &links, const std::optional<CustomerRow> &current);

} // namespace kelvane
