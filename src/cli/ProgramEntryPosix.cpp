/*
 * Hands over argv without the program's name; the streams stay untouched.
 */
#include "cli/ProgramEntry.h"

namespace kelvane {

std::vector<std::string> programArguments(int argc, char **argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

void prepareStandardStreams() {}

} // namespace kelvane
