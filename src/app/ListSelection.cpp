/*
 * Normalizes selected rows once, on construction, into sorted, separate ranges within the list,
 * which the id lookup then relies on for its bounds.
 */
#include "app/ListSelection.h"

#include <algorithm>

ListSelection::ListSelection(std::shared_ptr<const std::vector<std::int64_t>> ids, std::vector<Rows> rows)
    : ids_(std::move(ids))
{
    const int rowCount = ids_ ? static_cast<int>(ids_->size()) : 0;
    // Sorting by first row lets each range be compared with the last kept one only. With 8 ids,
    // {5,9}, {0,2}, {3,4} become the single range {0,7}, size 8.
    std::sort(rows.begin(), rows.end(), [](const Rows &a, const Rows &b) { return a.first < b.first; });
    for (Rows range : rows) {
        range.first = std::max(range.first, 0);
        range.last = std::min(range.last, rowCount - 1);
        if (range.first > range.last)
            continue;
        // Ranges that overlap or touch become one, so no customer is counted or changed twice.
        if (!ranges_.empty() && range.first <= ranges_.back().last + 1)
            ranges_.back().last = std::max(ranges_.back().last, range.last);
        else
            ranges_.push_back(range);
    }
    for (const Rows &range : ranges_)
        size_ += static_cast<std::size_t>(range.last - range.first + 1);
}

std::vector<std::int64_t> ListSelection::ids() const
{
    std::vector<std::int64_t> selected;
    selected.reserve(size_);
    // Null ids leave no ranges, so the pointer is not dereferenced here.
    for (const Rows &range : ranges_)
        selected.insert(selected.end(), ids_->begin() + range.first, ids_->begin() + range.last + 1);
    return selected;
}
