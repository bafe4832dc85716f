// The values two customers are linked by, as the same person behind several accounts: a phone or an Alipay
// account they share. Each is compared in a normal form the database computes from the stored text, the same
// on the file and the server, and has a lookup index of its own (see Indexes):
// - the phone: without spaces, tabs and hyphens (ASCII or full-width) and without a leading "+86" or "86"
//   when 11 digits remain;
// - the Alipay account: without surrounding spaces and tabs, ASCII letters in lower case.
// An empty value, or one hidden behind stars ("138****1234", as the marketplace masks them), links nothing:
// its key is NULL.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kelvane {

enum class LinkKind { Phone, Alipay };

// In the order the linked accounts are listed: phones first.
inline constexpr std::array<LinkKind, 2> kLinkKinds = {LinkKind::Phone, LinkKind::Alipay};

// "手机" or "支付宝", as the list's columns and the texts name them.
const char *linkKindName(LinkKind kind);

// The key of `kind` as an SQL expression over the customer row named `table` ("" for the table itself). The
// text is the same every time, so that a statement comparing it is answered from its index.
std::string linkedKeySql(LinkKind kind, std::string_view table = {});

// The name of the lookup index of the key.
const char *linkedKeyIndex(LinkKind kind);

// CREATE INDEX IF NOT EXISTS of that index.
std::string linkedKeyIndexSql(LinkKind kind);

// True for a value hidden behind stars: "138****1234", "张*", ASCII or full-width.
bool isMaskedValue(std::string_view value);

} // namespace kelvane
