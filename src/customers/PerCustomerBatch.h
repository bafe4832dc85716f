// Runs one unit of statements per customer in a few fast transactions, while every customer still
// gets its own result, as if each unit had run on its own.
#pragma once

#include "store/backend/DatabaseFault.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace kelvane {

class ChangeRecord;
class CustomerDatabase;

// What runPerCustomer did. `done[i]` tells whether unit i succeeded. When the database refused writes
// altogether (a read-only or damaged file, another program's lock, a lost connection), `stoppedBy` says
// why and the units from `stoppedAt` on were left undone: the one that met the refusal and those not tried.
struct PerCustomerResults {
    std::vector<bool> done;
    DatabaseFault stoppedBy = DatabaseFault::None;
    std::size_t stoppedAt = 0; // the number of units when nothing stopped them

    bool stopped() const { return stoppedBy != DatabaseFault::None; }
};

// `unit(i)` runs the statements of customer i and says whether all of them succeeded; a unit that
// fails leaves no change behind. A unit refused for its own rows leaves the others going on; once the
// database refuses writes altogether the rest are not tried, for each would fail the same way, a wait
// for a lock each. Holds the connection throughout, so no other thread of the program sees a half-done
// batch. What the units change goes to `record`, transaction by transaction.
PerCustomerResults runPerCustomer(CustomerDatabase &db, ChangeRecord &record, std::size_t count,
                                  const std::function<bool(std::size_t)> &unit);

} // namespace kelvane
