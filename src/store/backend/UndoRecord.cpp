/*
 * Finds the ends of the undo stack by searching backwards for the newest point whose undoneTime is
 * empty.
 */
#include "store/backend/UndoRecord.h"

#include <algorithm>

namespace kelvane {

std::optional<UndoPoint> undoTarget(const std::vector<UndoPoint> &points)
{
    const auto newest =
        std::find_if(points.rbegin(), points.rend(), [](const UndoPoint &point) { return point.undoneTime.empty(); });
    if (newest == points.rend())
        return std::nullopt;
    return *newest;
}

std::optional<UndoPoint> redoTarget(const std::vector<UndoPoint> &points)
{
    const auto newestInPlace =
        std::find_if(points.rbegin(), points.rend(), [](const UndoPoint &point) { return point.undoneTime.empty(); });
    // The undone points after it, oldest first: the first was undone last.
    const auto firstUndone = newestInPlace.base();
    // base() is the element after the one found: for A in place and B, C undone it is B. With none
    // in place it is the first point.
    if (firstUndone == points.end())
        return std::nullopt;
    return *firstUndone;
}

} // namespace kelvane
