#include "app/ListSelection.h"

ListSelection::ListSelection(std::shared_ptr<const std::vector<kelvane::CustomerRow>> rows, std::vector<int> rowNumbers)
    : rows_(std::move(rows)), rowNumbers_(std::move(rowNumbers))
{
}

std::vector<kelvane::CustomerRow> ListSelection::rows() const
{
    std::vector<kelvane::CustomerRow> selected;
    selected.reserve(rowNumbers_.size());
    for (const int row : rowNumbers_)
        selected.push_back((*rows_)[static_cast<std::size_t>(row)]);
    return selected;
}
