// A password written into a connection string on the command line: every user of the machine can read a
// program's arguments (ps, /proc/PID/cmdline), so the command says so and blanks the password out of its
// own arguments as soon as it starts.
#pragma once

#include <string>

namespace kelvane {

// When `argument` (one of main's argv) is a connection string that holds a password: overwrites the
// password's characters in place with '*' wherever they occur (all of the argument when the password is
// not found as written, percent-encoded in a URI, say) and gives the warning to show. Otherwise changes nothing and
// gives an empty text.
std::string hidePasswordArgument(char *argument);

} // namespace kelvane
