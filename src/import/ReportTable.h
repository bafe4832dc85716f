// The marketplace's CSV reports: column names in the first line, one report row per further line.
// Cells are written in double quotes, optionally behind the spreadsheet text prefix "=", and parted by
// commas; a quoted cell may hold commas, line breaks and doubled quotes. Lines end in CR LF or LF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

class ReportTable {
public:
    // Reads the text (UTF-8) and keeps it; only where each row starts is noted, the cells are read
    // when a row is asked for. Lines that hold no text in any cell are no rows.
    explicit ReportTable(std::string text);

    // False when a quoted cell is never closed: the text then holds no rows at all, because where the
    // rows after that quote begin cannot be known.
    bool wellFormed() const { return wellFormed_; }
    const std::vector<std::string> &columnNames() const { return columnNames_; }
    // The position of the first column with this name, or -1.
    int column(std::string_view name) const;

    std::size_t rowCount() const { return rowStarts_.size(); }
    // The cells of one row, without quotes and prefix. A row shorter than the first line is not padded:
    // use cell() to read a column it lacks as empty.
    void readRow(std::size_t row, std::vector<std::string> &cells) const;
    // True when the row's cells line up with the column names: a row with more or fewer cells than the first
    // line is damaged (cut off, a quote left open, a stray byte), and which cell is which cannot be known.
    bool isWhole(const std::vector<std::string> &cells) const { return cells.size() == columnNames_.size(); }

    static const std::string &cell(const std::vector<std::string> &cells, int column);

private:
    std::string text_;
    bool wellFormed_ = true;
    std::vector<std::string> columnNames_;
    std::vector<std::size_t> rowStarts_;
};

} // namespace kelvane
