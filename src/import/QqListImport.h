// The QQ list import: writes each pair's QQ number into qq of the customers with that phone number.
#pragma once

#include "import/BatchLimits.h"
#include "import/ImportOutcome.h"

#include <filesystem>

namespace kelvane {

struct AppState;
class Host;

// The running text goes to the left part of the status bar, where it stays after the list's fill.
inline constexpr int kQqStatusPart = kStatusLeft;

// What the last text adds when pairs were skipped for a masked phone ("138****1234"): "其中3行的手机号带*号，
// 对应不到客户，已跳过。"; nothing when there were none.
std::string maskedPhonesText(std::size_t lines);

// Imports the chosen list. A pair counts under "不存在的手机及重复" when its phone or its QQ number is
// empty, when its phone is masked, when no customer has the phone, or when every customer with the phone
// has that QQ number already (so a second import of the same list writes nothing). The last running text
// is shown also when the list holds no pair, and the list is refreshed at the end.
ImportOutcome importQqList(AppState &state, Host &host, const std::filesystem::path &file,
                           const BatchLimits &limits = {});

} // namespace kelvane
