// Any bytes as a report: the reader must neither crash nor read outside the text, and a row must read
// the same however often it is read.
#include "import/ReportTable.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const kelvane::ReportTable table(std::string(reinterpret_cast<const char *>(data), size));
    if (!table.wellFormed() && table.rowCount() != 0)
        std::abort();
    for (const std::string &name : table.columnNames())
        (void)table.column(name);
    std::vector<std::string> cells;
    std::vector<std::string> again;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        table.readRow(row, cells);
        table.readRow(row, again);
        if (cells != again || cells.empty())
            std::abort();
        for (int column = -1; column <= static_cast<int>(cells.size()); ++column)
            (void)kelvane::ReportTable::cell(cells, column);
    }
    return 0;
}
