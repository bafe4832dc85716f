// Why the database refused work, as far as a user can act on it, and the message that says so.
#pragma once

#include <string>

namespace kelvane {

enum class DatabaseFault {
    None,
    DiskFull,    // no space left on the disk
    ReadOnly,    // the file or its folder refuses writes
    Busy,        // another program holds the database
    InputOutput, // the disk or the file system failed a read or a write
    Damaged,     // the file is not a sound database
    // A database server's own:
    ConnectionLost, // the server cannot be reached, or the connection to it was lost
    NoPermission,   // the server refuses the login the change (no right to write, a read-only server)
    ServerFull,     // the server has no room left on its disk
    Cancelled,      // the server cancelled the statement: over its time limit (statement_timeout), or by hand
    Other,
};

// The fault of a call known to have failed: Other when nothing told its cause.
inline DatabaseFault faultOrOther(DatabaseFault fault)
{
    return fault == DatabaseFault::None ? DatabaseFault::Other : fault;
}

// What the user is told, naming the cause and what to do; empty for None.
std::string faultMessage(DatabaseFault fault);

// What a read that failed tells the user: the server's fault where it names a cause the user can act on (a
// lost connection, a statement the server cancelled), else "记录集没打开！", as for a locked or damaged file.
std::string readFailureMessage(DatabaseFault fault);

} // namespace kelvane
