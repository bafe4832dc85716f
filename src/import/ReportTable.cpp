#include "import/ReportTable.h"
#include "text/TextTrim.h"

#include <algorithm>

namespace kelvane {

namespace {

struct RecordScan {
    std::size_t next = 0;  // where the following record starts
    bool unclosed = false; // a quoted cell ran to the end of the text
    bool hasText = false;  // some cell is not empty
};

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// Moves past one line end (CR LF, LF or a lone CR) at `pos`.
std::size_t skipLineEnd(std::string_view text, std::size_t pos)
{
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n')
        return pos + 2;
    return pos + 1;
}

class CellSink {
public:
    explicit CellSink(std::vector<std::string> *cells) : cells_(cells) {}

    void startCell()
    {
        if (cells_) {
            if (count_ < cells_->size())
                (*cells_)[count_].clear();
            else
                cells_->emplace_back();
        }
        ++count_;
        length_ = 0;
    }
    void append(std::string_view part)
    {
        if (cells_)
            (*cells_)[count_ - 1] += part;
        length_ += part.size();
    }
    std::size_t cellLength() const { return length_; }
    void finish()
    {
        if (cells_)
            cells_->resize(count_);
    }

private:
    std::vector<std::string> *cells_;
    std::size_t count_ = 0;
    std::size_t length_ = 0;
};

// Reads the rest of a quoted cell whose opening quote is before `pos`; gives the position after the
// closing quote, or npos when the text ends first.
std::size_t readQuoted(std::string_view text, std::size_t pos, CellSink &sink)
{
    while (true) {
        const std::size_t quote = text.find('"', pos);
        if (quote == std::string_view::npos)
            return std::string_view::npos;
        sink.append(text.substr(pos, quote - pos));
        if (quote + 1 < text.size() && text[quote + 1] == '"') {
            sink.append("\"");
            pos = quote + 2;
            continue;
        }
        return quote + 1;
    }
}

// Where the text that starts at `pos` meets the next comma or line end.
std::size_t plainEnd(std::string_view text, std::size_t pos)
{
    while (pos < text.size() && text[pos] != ',' && !isLineEnd(text[pos]))
        ++pos;
    return pos;
}

// Reads one record starting at `pos`, its cells into `cells` when given.
RecordScan readRecord(std::string_view text, std::size_t pos, std::vector<std::string> *cells)
{
    RecordScan scan;
    CellSink sink(cells);
    while (true) {
        sink.startCell();
        const bool prefixed = pos + 1 < text.size() && text[pos] == '=' && text[pos + 1] == '"';
        if (prefixed)
            ++pos;
        if (pos < text.size() && text[pos] == '"') {
            pos = readQuoted(text, pos + 1, sink);
            if (pos == std::string_view::npos) {
                scan.unclosed = true;
                scan.next = text.size();
                sink.finish();
                return scan;
            }
            // Whatever stands between the closing quote and the comma is kept as it is.
            const std::size_t end = plainEnd(text, pos);
            sink.append(text.substr(pos, end - pos));
            pos = end;
        } else {
            const std::size_t end = plainEnd(text, pos);
            const std::string_view plain = text.substr(pos, end - pos);
            // An unquoted cell of just the prefix is an empty prefixed cell.
            if (plain != "=")
                sink.append(plain);
            pos = end;
        }
        scan.hasText = scan.hasText || sink.cellLength() > 0;
        if (pos < text.size() && text[pos] == ',') {
            ++pos;
            continue;
        }
        scan.next = pos < text.size() ? skipLineEnd(text, pos) : pos;
        sink.finish();
        return scan;
    }
}

} // namespace

ReportTable::ReportTable(std::string text) : text_(std::move(text))
{
    const std::string_view view = text_;
    if (view.empty())
        return;
    RecordScan header = readRecord(view, 0, &columnNames_);
    for (std::string &name : columnNames_)
        name = std::string(trimView(name, kSpacesAndTabs));
    if (header.unclosed) {
        wellFormed_ = false;
        return;
    }
    for (std::size_t pos = header.next; pos < view.size();) {
        const RecordScan record = readRecord(view, pos, nullptr);
        if (record.unclosed) {
            wellFormed_ = false;
            rowStarts_.clear();
            rowStarts_.shrink_to_fit();
            return;
        }
        if (record.hasText)
            rowStarts_.push_back(pos);
        pos = record.next;
    }
}

int ReportTable::column(std::string_view name) const
{
    const auto found = std::find(columnNames_.begin(), columnNames_.end(), name);
    return found == columnNames_.end() ? -1 : static_cast<int>(found - columnNames_.begin());
}

void ReportTable::readRow(std::size_t row, std::vector<std::string> &cells) const
{
    if (row >= rowStarts_.size()) {
        cells.clear();
        return;
    }
    readRecord(text_, rowStarts_[row], &cells);
}

const std::string &ReportTable::cell(const std::vector<std::string> &cells, int column)
{
    static const std::string empty;
    if (column < 0 || static_cast<std::size_t>(column) >= cells.size())
        return empty;
    return cells[static_cast<std::size_t>(column)];
}

} // namespace kelvane
