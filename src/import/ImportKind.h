// The kinds of import: each one's file dialog, marker and the message for a file of the wrong kind.
#pragma once

namespace kelvane {

enum class ImportKind { OrderReport, ItemReport, QqList, CustomerTable };

struct ImportKindInfo {
    const char *dialogTitle;
    const char *filter;           // for FileDialogRequest::filter
    const char *defaultExtension; // ".csv" or ".txt"
    const char *marker;           // text the file must contain (GBK bytes are compared); "" for none
    const char *wrongFileMessage; // shown when the marker is missing
    const char *fileName;         // what the seller calls the file: "订单报表"
};

const ImportKindInfo &importKindInfo(ImportKind kind);

} // namespace kelvane
