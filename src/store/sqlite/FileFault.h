// What an SQLite result code means to the user.
#pragma once

#include "store/backend/DatabaseFault.h"

namespace kelvane {

// The fault an SQLite result code stands for.
DatabaseFault faultOfCode(int extendedCode);

} // namespace kelvane
