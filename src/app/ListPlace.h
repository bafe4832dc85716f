// Where the seller is in the customer list: the current customer, the selected customers and the scroll
// position. A refill of the same query puts them back, so an edit, a bulk command or an import does not
// lose the seller's place; a new query starts at the top.
#pragma once

#include "app/ListSelection.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CustomerListModel;
class QItemSelection;
class QTableView;

class ListPlace {
public:
    // Reads the place from the list before its rows are replaced.
    static ListPlace capture(const QTableView &list, const CustomerListModel &model);

    // Selects the same customers again, makes the same customer current and keeps it where it was on
    // screen (or keeps the scroll position when it is gone). When the list holds the same customers in the
    // same order as before, the selected rows are taken over as they were, without a look at each row.
    void restore(QTableView &list, const CustomerListModel &model) const;

private:
    bool sameList(const CustomerListModel &model) const;
    // The selected customers and the current one in the model's list now.
    void findAgain(const CustomerListModel &model, QItemSelection &selection, std::optional<int> &currentRow) const;

    std::optional<std::int64_t> currentId_;
    int currentRow_ = 0;
    int currentColumn_ = 1;
    std::shared_ptr<const std::vector<std::int64_t>> ids_; // the list's ids when captured
    ListSelection selected_;
    int scrollValue_ = 0;
};
