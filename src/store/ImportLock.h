// Keeps imports of several programs on one server register one after the other: an import holds the lock
// from its first write to its last, so a second agent's import of an overlapping report finds every order
// the first stored and stores none twice. It is the server's session-level advisory lock, which ends with
// the session: a program that crashes or loses its connection leaves no lock behind. On the file the lock
// is always free: SQLite's own write lock keeps each transaction whole there.
#pragma once

#include "store/backend/DatabaseBackend.h"

#include <cstdint>
#include <string>

namespace kelvane {

class CustomerDatabase;

class ImportLock {
public:
    using Take = ImportLockTake;

    explicit ImportLock(CustomerDatabase &db) : db_(db) {}
    ~ImportLock() { release(); }
    ImportLock(const ImportLock &) = delete;
    ImportLock &operator=(const ImportLock &) = delete;

    // Takes the lock unless another session holds it; does not wait.
    Take tryTake();
    // The database login of the session holding the lock, after tryTake() gave HeldByOther; empty when it
    // cannot be told (the holder ended meanwhile).
    std::string holder() const;
    bool held() const { return held_; }
    // Whether the lock is still this program's: false once the connection that took it was lost (even when
    // a new one has been made since), since the server ended the lock with that session.
    bool stillHeld();
    void release();

private:
    CustomerDatabase &db_;
    bool held_ = false;
    std::uint64_t session_ = 0;
};

} // namespace kelvane
