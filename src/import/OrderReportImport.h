// The order report import: every row's buyer into main_vexa unless the account is stored, its order into
// vexa_com unless the order number is stored.
#pragma once

#include "import/BatchLimits.h"
#include "import/FailedCustomers.h"
#include "import/ImportOutcome.h"

#include <filesystem>

namespace kelvane {

struct AppState;
class Host;

// Customer texts go to the left part of the status bar, order texts to the right one; the list's fill at
// the end writes its count over the right part, so the customers' final text stays readable.
inline constexpr int kCustomerStatusPart = kStatusLeft;
inline constexpr int kOrderStatusPart = kStatusRight;

// Imports the chosen order report; the file dialog has been shown already.
ImportOutcome importOrderReport(AppState &state, Host &host, const std::filesystem::path &file,
                                const BatchLimits &limits = {});

} // namespace kelvane
