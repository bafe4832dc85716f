// Whether other programs committed changes to the register since a moment before, so that a program left
// idle can show its colleagues' work: on the file SQLite's data version, on a server the count of the
// change notifications (LISTEN/NOTIFY) of other sessions.
#pragma once

#include <cstdint>
#include <optional>

namespace kelvane {

class CustomerDatabase;

// Where the count of others' commits stood: which connection counted (a count starts again with each
// connection made, also one made again after it was lost) and how far.
struct OthersCommitsMark {
    std::uint64_t connection = 0; // CustomerDatabase::connectionNumber()
    std::uint64_t session = 0;    // the connection's session, new after a lost connection was made again
    std::int64_t commits = 0;
    bool operator==(const OthersCommitsMark &) const = default;
};

// A mark that differs from an earlier one after another program committed a change in between; this
// program's own commits leave it as it is. nullopt, without waiting, while another thread of this program
// holds the connection, or when it cannot be read.
std::optional<OthersCommitsMark> othersCommitsMark(CustomerDatabase &db);

} // namespace kelvane
