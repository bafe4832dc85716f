// The customers selected in the main list, taken on the UI thread in a moment: the rows the list shows
// (shared, never copied here) and the numbers of the selected ones. Reading the rows themselves may then
// happen on a worker, however the list changes meanwhile: copying the rows of 200,000 selected customers
// takes long enough to be felt on the UI thread.
#pragma once

#include "list/CustomerRow.h"

#include <memory>
#include <vector>

class ListSelection {
public:
    ListSelection() = default;
    // `rowNumbers` ascending, each below rows->size().
    ListSelection(std::shared_ptr<const std::vector<kelvane::CustomerRow>> rows, std::vector<int> rowNumbers);

    bool empty() const { return rowNumbers_.empty(); }
    std::size_t size() const { return rowNumbers_.size(); }
    // Copies of the selected rows in list order; safe on any thread.
    std::vector<kelvane::CustomerRow> rows() const;

private:
    std::shared_ptr<const std::vector<kelvane::CustomerRow>> rows_;
    std::vector<int> rowNumbers_;
};
