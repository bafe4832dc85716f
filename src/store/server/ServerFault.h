// What a PostgreSQL server's SQLSTATE code means to the user.
#pragma once

#include "store/backend/DatabaseFault.h"

#include <string>

namespace kelvane {

// The fault a PostgreSQL server's SQLSTATE code stands for (empty: the connection failed).
DatabaseFault faultOfServerState(const std::string &state);

} // namespace kelvane
