// Whether other programs committed changes to the register since a moment before, so that a program left
// idle can show its colleagues' work: on the file SQLite's data version, on a server the count of the
// change notifications (LISTEN/NOTIFY) of other sessions.
#pragma once

#include <cstdint>
#include <optional>

namespace kelvane {

class CustomerDatabase;

// A mark that differs from an earlier one after another program committed a change in between; this
// program's own commits leave it as it is. nullopt, without waiting, while another thread of this program
// holds the connection, or when it cannot be read.
std::optional<std::int64_t> othersCommitsMark(CustomerDatabase &db);

} // namespace kelvane
