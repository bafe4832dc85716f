// How much work the connection's statements do while this lives, counted in thousands of SQLite's
// virtual machine steps: a test holds a fast path to a fraction of the work of the slow way round.
#pragma once

#include "store/CustomerDatabase.h"

#include <sqlite3.h>

#include <cstdint>

namespace kelvane::test {

class StatementWork {
public:
    explicit StatementWork(CustomerDatabase &db) : db_(db)
    {
        sqlite3_progress_handler(db_.sqliteHandleForTests(), kStepsPerCall, &StatementWork::count, this);
    }
    ~StatementWork() { sqlite3_progress_handler(db_.sqliteHandleForTests(), 0, nullptr, nullptr); }
    StatementWork(const StatementWork &) = delete;
    StatementWork &operator=(const StatementWork &) = delete;

    std::int64_t thousands() const { return thousands_; }

private:
    static constexpr int kStepsPerCall = 1000;

    static int count(void *self)
    {
        ++static_cast<StatementWork *>(self)->thousands_;
        return 0; // goes on
    }

    CustomerDatabase &db_;
    std::int64_t thousands_ = 0;
};

} // namespace kelvane::test
