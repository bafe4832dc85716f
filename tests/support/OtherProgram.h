// Another program at work on the same database as a test's: a connection of its own to the file, or
// another session on the server.
#pragma once

#include "store/CustomerDatabase.h"
#include "support/TestDatabase.h"

namespace kelvane::test {

class OtherProgram {
public:
    explicit OtherProgram(TestApp &app);

    bool opened() const { return db_.isOpen(); }
    CustomerDatabase &db() { return db_; }

    // Starts a transaction that holds the write lock (other programs may still read): SQLite's BEGIN
    // IMMEDIATE; on the server, both tables locked IN EXCLUSIVE MODE.
    bool holdWrites();
    // Starts a transaction that holds every lock (other programs may not even read): SQLite's BEGIN
    // EXCLUSIVE; on the server, both tables locked IN ACCESS EXCLUSIVE MODE.
    bool holdEverything();
    bool commit();
    bool rollback();

private:
    bool begin(const char *fileStatement, const char *serverMode);

    CustomerDatabase db_;
    bool onServer_ = false;
};

} // namespace kelvane::test
