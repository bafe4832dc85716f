/*
 * Builds the shared loops over a statement from the virtual primitives each database supplies,
 * bindValues(), step(), reset() and integer().
 */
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

StepResult StatementBackend::readIntegers(int column, std::vector<std::int64_t> &out, std::size_t upTo)
{
    // Values already in `out` count: holding 3 with `upTo` 5, it steps at most twice, and when
    // already full it returns Row without stepping.
    while (out.size() < upTo) {
        const StepResult result = step();
        if (result != StepResult::Row)
            return result;
        out.push_back(integer(column));
    }
    return StepResult::Row;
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
