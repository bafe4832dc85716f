/*
 * Pairs the backend's count of others' commits with the connection and session that counted it.
 */
#include "store/OthersCommits.h"

#include "store/CustomerDatabase.h"

namespace kelvane {

std::optional<OthersCommitsMark> othersCommitsMark(CustomerDatabase &db)
{
    const auto held = db.tryLock();
    if (!held.owns_lock())
        return std::nullopt;
    DatabaseBackend *backend = db.backend();
    if (!backend)
        return std::nullopt;
    const std::optional<OthersCommitsCount> count = backend->othersCommits();
    if (!count)
        return std::nullopt;
    // A count of 3 in session 1 and of 3 in session 2 still differ as marks.
    return OthersCommitsMark{db.connectionNumber(), count->session, count->commits};
}

} // namespace kelvane
