// The lines of a customer table file (the export's own format, or a file made by hand): the first line is
// the header, every further line one customer. Fields are parted by commas; a field that starts with a
// double quote is quoted as RFC 4180 says and may hold commas, doubled quotes and line breaks. Outside
// quotes a line ends in CR LF, LF or a CR alone (as old spreadsheets on the Mac write).
//
// A quote typed by mistake at the start of a field would take in every line up to the next quote of the
// file. So a quote that is never closed, whose value would hold a line that is a record in itself (as many
// commas as the header), or whose value holds a comma and is followed by text instead of a comma or the
// line end (its "closing" quote opened a later value), is a stray: its line is damaged and ends at its own
// line end, and the lines after it are read as they are.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kelvane {

class CustomerTable {
public:
    // Reads the text (UTF-8) and keeps it; only where each line starts is noted, its fields are read when
    // it is asked for. Lines without any text after the first field (blank lines) and further copies of
    // the header line (two files joined, a title line before the header) are left out.
    explicit CustomerTable(std::string text);

    // False when the header line has a stray quote: the text then holds no lines.
    bool wellFormed() const { return wellFormed_; }
    std::size_t rowCount() const { return rowStarts_.size(); }

    // Reads the line's fields without their quotes, always kCustomerTableColumns of them: missing ones are
    // empty. Apostrophe marks are kept (see fieldValue). False when the line is damaged: it has more fields
    // than the header (and than kCustomerTableColumns), so a value's comma was not quoted and which field is
    // which cannot be known, or it has a stray quote. Its first fields are read all the same (a line with a
    // stray quote split at every comma, the quote kept as text).
    bool readRow(std::size_t row, std::vector<std::string> &fields) const;

private:
    std::string text_;
    bool wellFormed_ = true;
    std::size_t fieldLimit_ = 0;
    std::vector<std::size_t> rowStarts_;
    std::vector<std::size_t> strayRows_; // the rows with a stray quote, in ascending order
};

} // namespace kelvane
