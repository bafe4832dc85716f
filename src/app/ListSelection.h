// The customers selected in the main list, taken on the UI thread in a moment: the ids the list holds
// (shared, never copied here) and the selected rows as ranges, so that selecting every customer of a large
// shop costs one range. Reading the ids themselves may then happen on a worker, however the list changes
// meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class ListSelection {
public:
    // Rows `first` to `last`, both included.
    struct Rows {
        int first = 0;
        int last = 0;
    };

    ListSelection() = default;
    // `rows` in any order, overlapping or not; rows at or past ids->size() are left out.
    ListSelection(std::shared_ptr<const std::vector<std::int64_t>> ids, std::vector<Rows> rows);

    bool empty() const { return ranges_.empty(); }
    // How many customers are selected.
    std::size_t size() const { return size_; }
    // The selected rows, ascending, without overlaps.
    const std::vector<Rows> &ranges() const { return ranges_; }
    // The ids of the selected customers in list order, each once; safe on any thread.
    std::vector<std::int64_t> ids() const;

private:
    std::shared_ptr<const std::vector<std::int64_t>> ids_;
    std::vector<Rows> ranges_;
    std::size_t size_ = 0;
};
