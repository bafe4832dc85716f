/*
 * Splits report text into quoted cells in one forward pass. readReport asks readCell for one cell
 * at a time, with pos as their shared place in the text, and hands each finished row to the
 * visitor before reading the next. The first break in the format ends the pass.
 */
#include "ReportReader.h"

namespace kelvane::gen {

namespace {

// Reads one quoted cell starting at `pos` (on the "=" or the opening quote); false when malformed.
bool readCell(std::string_view text, std::size_t &pos, std::string &cell)
{
    cell.clear();
    if (pos < text.size() && text[pos] == '=')
        ++pos;
    if (pos >= text.size() || text[pos] != '"')
        return false;
    ++pos;
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c != '"') {
            cell += c;
        } else if (pos < text.size() && text[pos] == '"') {
            cell += '"';
            ++pos;
        } else {
            return true;
        }
    }
    return false;
}

} // namespace

ReportShape readReport(std::string_view text, const RowVisitor &visit)
{
    ReportShape shape;
    std::vector<std::string> cells;
    std::size_t pos = 0;
    std::size_t rowIndex = 0;
    while (pos < text.size()) {
        cells.clear();
        for (;;) {
            cells.emplace_back();
            // The visitor keeps the rows it has already seen, but the shape returned says 0 rows
            // and not well formed.
            if (!readCell(text, pos, cells.back()))
                return shape;
            if (pos < text.size() && text[pos] == ',') {
                ++pos;
                continue;
            }
            break;
        }
        // The last row may end with the text instead of a line end; onlyCrLf then stays as it was.
        if (text.substr(pos, 2) == "\r\n") {
            pos += 2;
        } else if (pos < text.size() && text[pos] == '\n') {
            shape.onlyCrLf = false;
            ++pos;
        } else if (pos < text.size()) {
            return shape;
        }
        visit(rowIndex++, cells);
    }
    // The header is not counted: 4 visits give 3 rows.
    shape.rows = rowIndex == 0 ? 0 : rowIndex - 1;
    shape.wellFormed = rowIndex > 0;
    return shape;
}

} // namespace kelvane::gen
