// Where the seller is in the customer list: the current customer, the selected customers and the scroll
// position. A refill of the same query puts them back, so an edit, a bulk command or an import does not
// lose the seller's place; a new query starts at the top.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class QTableView;
class CustomerListModel;

class ListPlace {
public:
    // Reads the place from the list before its rows are replaced.
    static ListPlace capture(const QTableView &list, const CustomerListModel &model);

    // Selects the same customers again, makes the same customer current and keeps it where it was on
    // screen (or keeps the scroll position when it is gone).
    void restore(QTableView &list, const CustomerListModel &model) const;

private:
    std::optional<std::int64_t> currentId_;
    int currentRow_ = 0;
    int currentColumn_ = 1;
    std::vector<std::int64_t> selectedIds_; // ascending
    int scrollValue_ = 0;
};
