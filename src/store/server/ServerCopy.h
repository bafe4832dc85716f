// Rows written in the text format of PostgreSQL's COPY, for sending many rows to a server at once: one
// line per row, the values separated by tabs, NULL as \N.
#pragma once

#include "store/backend/SqlValue.h"

#include <string>

namespace kelvane {

// Appends one value of a row, with the tab before it unless it is the row's first. False for a text the
// server cannot keep (one holding a NUL character).
bool appendCopyValue(std::string &rows, const SqlRef &value, bool first);

// Ends the row.
inline void endCopyRow(std::string &rows)
{
    rows += '\n';
}

} // namespace kelvane
