// kill -9 at a chosen moment, for tests of what a program killed part-way leaves on the disk: `work` runs in
// a child process, through a VFS that kills the child (SIGKILL) just before its n-th change to a file of
// SQLite's (a write, a truncation, a sync or a removal of a database or a journal), so that every moment
// between two such changes, inside a commit too, can be reached one after the other.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace kelvane::test {

struct KilledRun {
    bool killed = false;      // killed before the change asked for; false when `work` had finished first
    std::int64_t changes = 0; // for a run not killed, the changes it made to files
};

// Runs `work` in a child process killed just before its `killAt`-th change (from 1); with 0, not killed,
// counting its changes. The caller must hold no open database: the child opens its own.
KilledRun runKilledAtChange(std::int64_t killAt, const std::function<void()> &work);

// The moments to kill a run of `changes` changes at: `spread` of them spread over the whole run, and every one
// of its last `last` changes, where a command's commit is.
std::vector<std::int64_t> killMoments(std::int64_t changes, int spread, int last);

} // namespace kelvane::test
