// Reads the changes of a changeset of SQLite's session extension one by one, and writes it again without
// some of them: an undo record must be able to forget one buyer's rows and keep every other change it holds.
// The changes written are exactly as the session extension wrote them (its format, described in
// sqlite3session.c: a header per table, then per change its kind, its indirect flag and the values of the
// row before and after), so a changeset that loses nothing comes out byte for byte as it went in.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// What a filter sees of one change: the table, the row's id (its primary key, the first column) and the
// values the change holds of one column of the row, before and after it (a change of other columns holds
// none).
struct RecordedRow {
    std::string table;
    std::int64_t id = 0;
    std::vector<std::string> values;
};

// Calls `each` for every change of `changeset`, giving the values of column number `column` (0 is the id)
// of the table named first in each pair of `columns`. False when the changeset cannot be read.
bool readChangeset(std::string_view changeset, const std::vector<std::pair<std::string, int>> &columns,
                   const std::function<void(const RecordedRow &)> &each);

// The changeset without the changes for which `drop` gives true, and how many those were; nothing when it
// cannot be read.
struct FilteredChangeset {
    std::string bytes;
    std::size_t dropped = 0;
};
std::optional<FilteredChangeset> filterChangeset(std::string_view changeset,
                                                 const std::vector<std::pair<std::string, int>> &columns,
                                                 const std::function<bool(const RecordedRow &)> &drop);

} // namespace kelvane
