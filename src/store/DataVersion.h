// SQLite's data version of the file: a number that changes whenever another connection commits to it, so a
// reader can tell whether what it learned from the data still holds.
#pragma once

#include <cstdint>
#include <optional>

namespace kelvane {

class CustomerDatabase;

// The present data version; nullopt when the file cannot be read, and always on a server, where other
// agents commit at any moment and nothing tells this connection so.
std::optional<std::int64_t> dataVersion(CustomerDatabase &db);

} // namespace kelvane
