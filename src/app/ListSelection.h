// The customers selected in the main list, taken on the UI thread in a moment: the ids the list holds
// (shared, never copied here) and the numbers of the selected rows. Reading the ids themselves may then
// happen on a worker, however the list changes meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class ListSelection {
public:
    ListSelection() = default;
    // `rowNumbers` ascending, each below ids->size().
    ListSelection(std::shared_ptr<const std::vector<std::int64_t>> ids, std::vector<int> rowNumbers);

    bool empty() const { return rowNumbers_.empty(); }
    std::size_t size() const { return rowNumbers_.size(); }
    // The ids of the selected customers in list order; safe on any thread.
    std::vector<std::int64_t> ids() const;

private:
    std::shared_ptr<const std::vector<std::int64_t>> ids_;
    std::vector<int> rowNumbers_;
};
