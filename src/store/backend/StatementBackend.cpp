#include "store/backend/StatementBackend.h"

namespace kelvane {

bool StatementBackend::stepToEnd()
{
    StepResult result = step();
    while (result == StepResult::Row)
        result = step();
    reset();
    return result == StepResult::Done;
}

bool StatementBackend::hasRow(const SqlParams &values)
{
    if (!bindValues(values, false))
        return false;
    const bool found = step() == StepResult::Row;
    reset();
    return found;
}

} // namespace kelvane
