// What kelvane-cli takes from the system it runs on and gives back: its arguments as UTF-8, and standard
// output and error that carry UTF-8, as the same bytes on every system.
#pragma once

#include <string>
#include <vector>

namespace kelvane {

// The arguments after the program's name, as UTF-8.
std::vector<std::string> programArguments(int argc, char **argv);

// Readies standard output and error for UTF-8 before anything is written to them.
void prepareStandardStreams();

} // namespace kelvane
