#include "import/ReportLoader.h"

#include "import/ImportFile.h"
#include "import/ImportOutcome.h"
#include "state/Host.h"

namespace kelvane {

namespace {

bool isUsable(const ReportTable &table, std::initializer_list<const char *> requiredColumns)
{
    if (!table.wellFormed() || table.rowCount() == 0)
        return false;
    // Names must match exactly, apart from outer spaces and tabs, which the table has already
    // trimmed from its first line.
    for (const char *name : requiredColumns) {
        if (table.column(name) < 0)
            return false;
    }
    return true;
}

// A refused file leaves no "please wait" behind.
std::nullopt_t refuse(Host &host, const std::string &message)
{
    host.setStatusText(kStatusLeft, "");
    host.notice(message);
    return std::nullopt;
}

} // namespace

std::optional<ReportTable> loadReport(Host &host, const std::filesystem::path &file, ImportKind kind,
                                      std::initializer_list<const char *> requiredColumns)
{
    host.setStatusText(kStatusLeft, kReadingText);
    ImportText text = readImportTextAsUtf8(file, kind);
    if (text.fault != ReadFault::None)
        return refuse(host, unreadFileMessage(kind, text.fault));
    host.setStatusText(kStatusLeft, kAnalysingText);
    if (!text.hasMarker)
        return refuse(host, wrongFileMessage(kind, text));
    tellReplacedCharacters(host, text);
    host.setStatusText(kStatusLeft, kHalfParsedText);
    ReportTable table(std::move(text.utf8));
    if (!isUsable(table, requiredColumns))
        return refuse(host, kInvalidReportMessage);
    host.setStatusText(kStatusLeft, kParsedText);
    return table;
}

} // namespace kelvane
