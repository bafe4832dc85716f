// A marketplace report as the sqlite3 shell's .import reads it: the same columns and rows as a plain UTF-8
// CSV, without the "=" prefixes, every cell quoted.
#pragma once

#include "import/ImportFile.h"
#include "import/ReportTable.h"
#include "store/FileIo.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kelvane::bench {

inline std::string csvCell(const std::string &cell)
{
    std::string quoted = "\"";
    for (char c : cell) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

inline std::string csvLine(const std::vector<std::string> &cells, std::size_t columns)
{
    std::string line;
    for (std::size_t i = 0; i < columns; ++i) {
        if (i > 0)
            line += ',';
        line += csvCell(i < cells.size() ? cells[i] : std::string());
    }
    line += '\n';
    return line;
}

inline bool writeReportCsv(const std::filesystem::path &report, const std::filesystem::path &out)
{
    const auto gbk = FileIo::readAll(report);
    if (!gbk)
        return false;
    const ReportTable table(decodeImportText(*gbk));
    const std::size_t columns = table.columnNames().size();
    std::string csv = csvLine(table.columnNames(), columns);
    std::vector<std::string> cells;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        table.readRow(row, cells);
        csv += csvLine(cells, columns);
    }
    return FileIo::writeAll(out, csv);
}

} // namespace kelvane::bench
