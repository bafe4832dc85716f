/*
 * Prepares and runs a statement once, stopping at the first step that fails.
 */
#include "store/backend/DatabaseBackend.h"

namespace kelvane {

bool DatabaseBackend::execute(std::string_view sql, const SqlParams &params)
{
    const std::unique_ptr<StatementBackend> statement = prepare(sql);
    return statement && statement->ok() && statement->run(params);
}

} // namespace kelvane
