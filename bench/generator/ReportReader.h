// Reads a marketplace report back into cells: the generator takes order numbers from an order
// report, and the output check counts rows with it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane::gen {

struct ReportShape {
    bool wellFormed = false; // every cell quoted (optionally "=" in front), cells split by commas
    bool onlyCrLf = true;    // every line end outside a cell is CR LF
    std::size_t rows = 0;    // rows after the header
};

using RowVisitor = std::function<void(std::size_t rowIndex, const std::vector<std::string> &cells)>;

// Visits the header (row index 0) and every row of UTF-8 report text.
ReportShape readReport(std::string_view text, const RowVisitor &visit);

} // namespace kelvane::gen
