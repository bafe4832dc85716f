// Runs one unit of statements per customer in one transaction: a seller's command over the selected customers
// is stored whole or not at all, however many they are and wherever it is interrupted, while every customer
// still gets its own result, as if each unit had run on its own.
#pragma once

#include "store/backend/DatabaseFault.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace kelvane {

class ChangeRecord;
class CustomerDatabase;

// What runPerCustomer did. `done[i]` tells whether unit i succeeded. When the database refused writes
// altogether (a read-only or damaged file, another program's lock, a full disk, a lost connection),
// `stoppedBy` says why, and nothing was stored: every `done[i]` is false.
struct PerCustomerResults {
    std::vector<bool> done;
    DatabaseFault stoppedBy = DatabaseFault::None;

    bool stopped() const { return stoppedBy != DatabaseFault::None; }
};

// `unit(i)` runs the statements of customer i and says whether all of them succeeded; a unit that fails
// leaves no change behind and the others are stored. Once the database refuses writes altogether the rest
// are not tried, for each would fail the same way, and the units done so far are rolled back with the
// transaction. Holds the connection throughout, so no other thread of the program sees a half-done command.
// What the units change goes to `record`, a part at a time, inside the same transaction.
PerCustomerResults runPerCustomer(CustomerDatabase &db, ChangeRecord &record, std::size_t count,
                                  const std::function<bool(std::size_t)> &unit);

} // namespace kelvane
