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
    Other,
};

// The fault an SQLite result code stands for.
DatabaseFault faultOfCode(int extendedCode);

// What the user is told, naming the cause and what to do; empty for None.
std::string faultMessage(DatabaseFault fault);

} // namespace kelvane
