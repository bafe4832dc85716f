#include "import/CustomerTable.h"

#include "export/CustomerTableFormat.h"

#include <cstring>
#include <string_view>

namespace kelvane {

namespace {

// Where the field from `pos` ends: its comma, or else `lineEnd` (the next line feed at or after `pos`, or the
// end of the text). A search for one byte within the known line: a search for either separator would look
// at every byte on its own.
std::size_t separatorFrom(std::string_view text, std::size_t pos, std::size_t lineEnd)
{
    if (pos >= lineEnd)
        return lineEnd;
    const void *comma = std::memchr(text.data() + pos, ',', lineEnd - pos);
    return comma ? static_cast<std::size_t>(static_cast<const char *>(comma) - text.data()) : lineEnd;
}

// The next line feed at or after `pos`, or the end of the text.
std::size_t lineEndFrom(std::string_view text, std::size_t pos)
{
    const std::size_t newline = text.find('\n', pos);
    return newline == std::string_view::npos ? text.size() : newline;
}

// Reads one line from `pos` into `fields` (at most kCustomerTableColumns of them; null to only find its
// end) and moves `pos` past its line end. False when a quoted field is not closed.
bool readLine(std::string_view text, std::size_t &pos, std::vector<std::string> *fields, bool &hasValues)
{
    std::size_t index = 0;
    hasValues = false;
    std::string *field = nullptr;
    auto startField = [&] {
        field = fields && index < kCustomerTableColumns ? &(*fields)[index] : nullptr;
        if (field)
            field->clear();
    };
    auto append = [&](std::string_view part) {
        if (!part.empty() && index > 0)
            hasValues = true;
        if (field)
            field->append(part);
    };
    startField();
    std::size_t lineEnd = lineEndFrom(text, pos);
    for (;;) {
        if (pos < text.size() && text[pos] == '"') {
            ++pos;
            for (;;) {
                const std::size_t quote = text.find('"', pos);
                if (quote == std::string_view::npos)
                    return false;
                append(text.substr(pos, quote - pos));
                pos = quote + 1;
                if (pos < text.size() && text[pos] == '"') {
                    append("\"");
                    ++pos;
                    continue;
                }
                break;
            }
        }
        // Unquoted text, or what follows a closing quote, up to the next comma or line end. A quoted value
        // may have held line feeds: the line then ends after it.
        if (pos > lineEnd)
            lineEnd = lineEndFrom(text, pos);
        const std::size_t end = separatorFrom(text, pos, lineEnd);
        const bool lineEnds = end == text.size() || text[end] == '\n';
        const std::size_t valueEnd = lineEnds && end > pos && text[end - 1] == '\r' ? end - 1 : end;
        append(text.substr(pos, valueEnd - pos));
        pos = end == text.size() ? end : end + 1;
        if (lineEnds)
            return true;
        ++index;
        startField();
    }
}

// Moves `pos` past a line without any double quote, as readLine would, but with the library's searches for
// single bytes, which look at many bytes per step instead of one. False (nothing moved) for a line with a
// quote.
bool skipPlainLine(std::string_view text, std::size_t &pos, bool &hasValues)
{
    const std::size_t newline = text.find('\n', pos);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
    std::string_view line = text.substr(pos, end - pos);
    if (line.find('"') != std::string_view::npos)
        return false;
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    const std::size_t comma = line.find(',');
    hasValues = comma != std::string_view::npos && line.find_first_not_of(',', comma) != std::string_view::npos;
    pos = newline == std::string_view::npos ? text.size() : newline + 1;
    return true;
}

} // namespace

CustomerTable::CustomerTable(std::string text) : text_(std::move(text))
{
    const std::string_view all = text_;
    std::size_t pos = 0;
    bool hasValues = false;
    if (!readLine(all, pos, nullptr, hasValues)) {
        wellFormed_ = false;
        return;
    }
    while (pos < all.size()) {
        const std::size_t start = pos;
        if (!skipPlainLine(all, pos, hasValues) && !readLine(all, pos, nullptr, hasValues)) {
            wellFormed_ = false;
            rowStarts_.clear();
            return;
        }
        if (hasValues)
            rowStarts_.push_back(start);
    }
}

void CustomerTable::readRow(std::size_t row, std::vector<std::string> &fields) const
{
    fields.resize(kCustomerTableColumns);
    for (std::string &field : fields)
        field.clear();
    if (row >= rowStarts_.size())
        return;
    std::size_t pos = rowStarts_[row];
    bool hasValues = false;
    readLine(text_, pos, &fields, hasValues);
}

} // namespace kelvane
