// How an import ended, for the command line and the tests; the user sees the same through the host.
#pragma once

#include "import/BlacklistAlert.h"
#include "store/backend/DatabaseFault.h"

#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

struct ImportOutcome {
    enum class Result {
        Cancelled, // the dialog was cancelled: nothing read, stored or shown
        Refused,   // a message was shown (wrong kind of file, "无效文档", another import running ...)
        Finished,  // every row was handled
    };
    Result result = Result::Cancelled;
    // The status texts the import ended with, in reading order.
    std::vector<std::string> finalTexts;
    bool anyFailed = false; // some record counted as failed, or the import stopped on a database fault
    // An order import's new orders of blacklisted buyers: the alert shown at the end.
    BlacklistedOrders blacklisted{};
};

// Status bar parts (0 = left, 1 = right).
inline constexpr int kStatusLeft = 0;
inline constexpr int kStatusRight = 1;

inline constexpr const char *kInvalidReportMessage = "无效文档";
inline constexpr const char *kUnreadableFileMessage = "文件读取失败，请检查文件是否存在或正被其他程序使用！";

class Host;

// After the final texts: when the database refused writes, says why and marks the outcome as failed.
void reportDatabaseFault(Host &host, DatabaseFault fault, ImportOutcome &outcome);

} // namespace kelvane
