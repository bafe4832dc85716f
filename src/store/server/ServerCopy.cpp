/*
 * Appends one value to a row in COPY's text format, in the form its type calls for; the newline
 * that ends the row is left to the caller.
 */
#include "store/server/ServerCopy.h"

#include <charconv>
#include <cmath>

namespace kelvane {

namespace {

struct CopyText {
    std::string &rows;
    bool operator()(std::nullptr_t) const
    {
        // Only NULL gives a lone backslash here: a text of these same two characters goes out with
        // its backslash doubled.
        rows += "\\N";
        return true;
    }
    bool operator()(std::int64_t v) const
    {
        char text[24];
        rows.append(text, std::to_chars(text, text + sizeof text, v).ptr);
        return true;
    }
    bool operator()(double v) const
    {
        // SQLite keeps a NaN as NULL.
        if (std::isnan(v))
            return (*this)(nullptr);
        char text[64];
        // Without a precision, to_chars writes the fewest digits that read back as the same
        // double.
        rows.append(text, std::to_chars(text, text + sizeof text, v).ptr);
        return true;
    }
    bool operator()(std::string_view v) const
    {
        for (const char c : v) {
            switch (c) {
            case '\0':
                // The tab and the characters before the NUL stay in `rows`, so after false the row
                // is incomplete.
                return false;
            case '\\':
                rows += "\\\\";
                break;
            case '\t':
                rows += "\\t";
                break;
            case '\n':
                rows += "\\n";
                break;
            case '\r':
                rows += "\\r";
                break;
            default:
                rows += c;
            }
        }
        return true;
    }
};

} // namespace

bool appendCopyValue(std::string &rows, const SqlRef &value, bool first)
{
    if (!first)
        rows += '\t';
    return std::visit(CopyText{rows}, value);
}

} // namespace kelvane
