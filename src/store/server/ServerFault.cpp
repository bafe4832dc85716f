#include "store/server/ServerFault.h"

#include <string_view>

namespace kelvane {

DatabaseFault faultOfServerState(const std::string &state)
{
    if (state.empty())
        return DatabaseFault::ConnectionLost;
    if (state == "57014")
        return DatabaseFault::Cancelled; // query_canceled: statement_timeout, or pg_cancel_backend
    const std::string_view kind = std::string_view(state).substr(0, 2);
    if (kind == "08" || kind == "57")
        return DatabaseFault::ConnectionLost; // connection exceptions; the server shutting down
    if (state == "42501" || state == "25006")
        return DatabaseFault::NoPermission; // no privilege; a read-only transaction or server
    if (state == "53100")
        return DatabaseFault::ServerFull;
    if (state == "55P03" || state == "40P01" || state == "40001")
        return DatabaseFault::Busy; // a lock not granted in time; a deadlock; a serialisation failure
    if (state == "58030")
        return DatabaseFault::InputOutput;
    if (state == "XX001" || state == "XX002")
        return DatabaseFault::Damaged;
    return DatabaseFault::Other;
}

} // namespace kelvane
