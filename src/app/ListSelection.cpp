#include "app/ListSelection.h"

ListSelection::ListSelection(std::shared_ptr<const std::vector<std::int64_t>> ids, std::vector<int> rowNumbers)
    : ids_(std::move(ids)), rowNumbers_(std::move(rowNumbers))
{
}

std::vector<std::int64_t> ListSelection::ids() const
{
    std::vector<std::int64_t> selected;
    selected.reserve(rowNumbers_.size());
    for (const int row : rowNumbers_)
        selected.push_back((*ids_)[static_cast<std::size_t>(row)]);
    return selected;
}
