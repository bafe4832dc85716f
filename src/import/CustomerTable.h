// The lines of a customer table file (the export's own format, or a file made by hand): the first line is
// the header, every further line one customer. Fields are parted by commas; a field that starts with a
// double quote is quoted as RFC 4180 says and may hold commas, doubled quotes and line breaks. Outside
// quotes a line ends in CR LF, LF or a CR alone (as old spreadsheets on the Mac write).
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

    // False when a quoted field is never closed: the text then holds no lines, since where the lines after
    // that quote begin cannot be known.
    bool wellFormed() const { return wellFormed_; }
    std::size_t rowCount() const { return rowStarts_.size(); }

    // Reads the line's fields without their quotes, always kCustomerTableColumns of them: missing ones are
    // empty. Apostrophe marks are kept (see fieldValue). False when the line has more fields than the header
    // (and than kCustomerTableColumns): a value's comma was not quoted, so which field is which cannot be
    // known and the line is damaged; its first fields are read all the same.
    bool readRow(std::size_t row, std::vector<std::string> &fields) const;

private:
    std::string text_;
    bool wellFormed_ = true;
    std::size_t fieldLimit_ = 0;
    std::vector<std::size_t> rowStarts_;
};

} // namespace kelvane
