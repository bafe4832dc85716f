#include "import/CustomerTable.h"

#include "export/CustomerTableFormat.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace kelvane {

namespace {

// Finds the line ends (a CR, an LF, or CR LF) of a text read from front to back. The next CR and the next
// LF are remembered, so each byte is searched once however short the lines: a file whose lines end in a
// CR alone would otherwise have its every line search on to the end of the text for an LF.
class LineEnds {
public:
    // Reads the text from `start` on.
    LineEnds(std::string_view text, std::size_t start) : text_(text), cr_(find('\r', start)), lf_(find('\n', start)) {}

    // Where the line that goes on at `pos` ends: the first CR or LF from there, or the end of the text.
    // `pos` never goes back between calls.
    std::size_t from(std::size_t pos)
    {
        if (cr_ < pos)
            cr_ = find('\r', pos);
        if (lf_ < pos)
            lf_ = find('\n', pos);
        return std::min(cr_, lf_);
    }

    // Where the next line starts after the line end at `end`.
    std::size_t after(std::size_t end) const
    {
        if (end >= text_.size())
            return text_.size();
        const bool crLf = text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n';
        return end + (crLf ? 2 : 1);
    }

private:
    std::size_t find(char c, std::size_t pos) const
    {
        const std::size_t at = text_.find(c, pos);
        return at == std::string_view::npos ? text_.size() : at;
    }

    std::string_view text_;
    std::size_t cr_, lf_;
};

// What reading a line found out.
struct LineShape {
    std::size_t fields = 0;
    bool hasValues = false; // text after the first field
    bool isHeader = false;  // the line is the header's text (only seen by skipPlainLine)
};

enum class LineRead {
    Read,
    StrayQuote, // a quote that is never closed, or whose field would take in further records
};

// Where the line that starts at `pos` ends: its first CR or LF, or the end of the text.
std::size_t physicalLineEnd(std::string_view text, std::size_t pos)
{
    const std::size_t end = text.find_first_of("\r\n", pos);
    return end == std::string_view::npos ? text.size() : end;
}

// True when a quoted value from `open` to `close` runs over line ends into a line that is a record in
// itself, with at least `recordCommas` commas: a stray quote has swallowed the lines after it. A value's own
// line breaks (a remark of several lines) hold no such line.
bool takesInRecords(std::string_view text, std::size_t open, std::size_t close, std::size_t recordCommas)
{
    const std::string_view value = text.substr(open, close - open);
    for (std::size_t end = value.find_first_of("\r\n"); end != std::string_view::npos;
         end = value.find_first_of("\r\n", end + 1)) {
        // Each line of the value after a line break, to its end or to the closing quote: the fields that follow
        // the value on its last line are the record's own.
        const std::size_t start = open + end + 1;
        if (text[start - 1] == '\r' && start < text.size() && text[start] == '\n')
            continue; // the LF of a CR LF: its line starts after it
        const std::string_view line = text.substr(start, std::min(physicalLineEnd(text, start), close) - start);
        if (static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) >= recordCommas)
            return true;
    }
    return false;
}

// Reads one line from `pos` into `fields` (at most kCustomerTableColumns of them; null to only find its
// end) and moves `pos` past its line end. A line with a stray quote is left where it is: see readPlainLine.
LineRead readLine(std::string_view text, LineEnds &ends, std::size_t &pos, std::vector<std::string> *fields,
                  LineShape &shape, std::size_t recordCommas)
{
    shape = {};
    std::size_t index = 0;
    std::string *field = nullptr;
    auto startField = [&] {
        field = fields && index < kCustomerTableColumns ? &(*fields)[index] : nullptr;
        if (field)
            field->clear();
    };
    auto append = [&](std::string_view part) {
        if (!part.empty() && index > 0)
            shape.hasValues = true;
        if (field)
            field->append(part);
    };
    startField();
    for (;;) {
        if (pos < text.size() && text[pos] == '"') {
            const std::size_t open = ++pos;
            for (;;) {
                const std::size_t quote = text.find('"', pos);
                if (quote == std::string_view::npos)
                    return LineRead::StrayQuote;
                append(text.substr(pos, quote - pos));
                pos = quote + 1;
                if (pos < text.size() && text[pos] == '"') {
                    append("\"");
                    ++pos;
                    continue;
                }
                break;
            }
            // Text right after the closing quote of a value with a comma: the "closing" quote opened a later
            // value, and the commas between were the line's own.
            const std::string_view value = text.substr(open, pos - 1 - open);
            const bool textAfter = pos < text.size() && text[pos] != ',' && text[pos] != '\r' && text[pos] != '\n';
            if ((textAfter && value.find(',') != std::string_view::npos) ||
                takesInRecords(text, open, pos - 1, recordCommas))
                return LineRead::StrayQuote;
        }
        // Unquoted text, or what follows a closing quote, up to the next comma or line end. A quoted value
        // may have held line breaks: the line then ends after it.
        const std::size_t lineEnd = ends.from(pos);
        const void *comma = std::memchr(text.data() + pos, ',', lineEnd - pos);
        const std::size_t end =
            comma ? static_cast<std::size_t>(static_cast<const char *>(comma) - text.data()) : lineEnd;
        append(text.substr(pos, end - pos));
        if (end == lineEnd) {
            pos = ends.after(lineEnd);
            shape.fields = index + 1;
            return LineRead::Read;
        }
        pos = end + 1;
        ++index;
        startField();
    }
}

// Reads the line at `pos` as if it held no quotes, split at every comma up to its first line end (a line
// with a stray quote), and moves `pos` past that line end.
void readPlainLine(std::string_view text, LineEnds &ends, std::size_t &pos, std::vector<std::string> *fields,
                   LineShape &shape)
{
    shape = {};
    const std::size_t end = ends.from(pos);
    std::size_t index = 0;
    for (std::size_t start = pos;; ++index) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos || comma > end)
            comma = end;
        const std::string_view value = text.substr(start, comma - start);
        if (index > 0 && !value.empty())
            shape.hasValues = true;
        if (fields && index < kCustomerTableColumns)
            (*fields)[index] = std::string(value);
        if (comma == end)
            break;
        start = comma + 1;
    }
    shape.fields = index + 1;
    pos = ends.after(end);
}

// Moves `pos` past a line without any double quote, as readLine would, but with the library's searches for
// single bytes, which look at many bytes per step instead of one. False (nothing moved) for a line with a
// quote.
bool skipPlainLine(std::string_view text, LineEnds &ends, std::size_t &pos, LineShape &shape)
{
    const std::size_t end = ends.from(pos);
    const std::string_view line = text.substr(pos, end - pos);
    if (line.find('"') != std::string_view::npos)
        return false;
    const std::size_t comma = line.find(',');
    shape = {};
    shape.hasValues = comma != std::string_view::npos && line.find_first_not_of(',', comma) != std::string_view::npos;
    shape.isHeader = line == kCustomerTableHeader;
    pos = ends.after(end);
    return true;
}

} // namespace

CustomerTable::CustomerTable(std::string text) : text_(std::move(text))
{
    const std::string_view all = text_;
    LineEnds ends(all, 0);
    std::size_t pos = 0;
    LineShape shape;
    if (readLine(all, ends, pos, nullptr, shape, kCustomerTableColumns - 1) != LineRead::Read) {
        wellFormed_ = false;
        return;
    }
    fieldLimit_ = std::max(shape.fields, kCustomerTableColumns);
    while (pos < all.size()) {
        const std::size_t start = pos;
        bool stray = false;
        if (!skipPlainLine(all, ends, pos, shape) &&
            readLine(all, ends, pos, nullptr, shape, fieldLimit_ - 1) == LineRead::StrayQuote) {
            // The quote's line is damaged; the lines after it are read as they are.
            pos = start;
            LineEnds lineEnds(all, start);
            readPlainLine(all, lineEnds, pos, nullptr, shape);
            ends = LineEnds(all, pos);
            stray = true;
        }
        if (shape.hasValues && !shape.isHeader) {
            if (stray)
                strayRows_.push_back(rowStarts_.size());
            rowStarts_.push_back(start);
        }
    }
}

bool CustomerTable::readRow(std::size_t row, std::vector<std::string> &fields) const
{
    fields.resize(kCustomerTableColumns);
    for (std::string &field : fields)
        field.clear();
    if (row >= rowStarts_.size())
        return true;
    // The row's line ends before the next row starts: no search needs to look further.
    const std::size_t limit = row + 1 < rowStarts_.size() ? rowStarts_[row + 1] : text_.size();
    const std::string_view line = std::string_view(text_).substr(0, limit);
    std::size_t pos = rowStarts_[row];
    LineEnds ends(line, pos);
    LineShape shape;
    if (std::binary_search(strayRows_.begin(), strayRows_.end(), row)) {
        readPlainLine(line, ends, pos, &fields, shape);
        return false;
    }
    readLine(line, ends, pos, &fields, shape, fieldLimit_ - 1);
    return shape.fields <= fieldLimit_;
}

} // namespace kelvane
