// The kinds of import: each one's file dialog, marker and the message for a file of the wrong kind.
#pragma once

#include <cstdint>

namespace kelvane {

enum class ImportKind { OrderReport, ItemReport, QqList, CustomerTable };

struct ImportKindInfo {
    const char *dialogTitle;
    const char *filter;           // for FileDialogRequest::filter
    const char *defaultExtension; // ".csv" or ".txt"
    const char *marker;           // text the file must contain (GBK bytes are compared); "" for none
    const char *wrongFileMessage; // shown when the marker is missing
    const char *fileName;         // what the seller calls the file: "订单报表"
    std::uint64_t maxFileBytes;   // a larger file is refused unread
};

// The largest files an import reads: far more than a real one of its kind ever holds (a month's order report
// of a large shop is some 40 MB, 100,000 orders; 2 GB is about five million), so that choosing a disk image
// or a video by mistake is refused at once instead of filling the memory.
inline constexpr std::uint64_t kMaxReportBytes = std::uint64_t{2} << 30;
inline constexpr std::uint64_t kMaxQqListBytes = std::uint64_t{512} << 20;

const ImportKindInfo &importKindInfo(ImportKind kind);

} // namespace kelvane
