/*
 * Carries the user's position across a refill in two steps: a capture notes row numbers, ids and
 * the scroll value, and a restore translates them into rows of the new list before touching the
 * view. An unchanged list reuses the old row numbers; otherwise customers are matched by id.
 */
#include "app/ListPlace.h"

#include "app/CustomerListModel.h"

#include <QItemSelection>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

ListPlace ListPlace::capture(const QTableView &list, const CustomerListModel &model)
{
    ListPlace place;
    place.scrollValue_ = list.verticalScrollBar()->value();
    const QModelIndex current = list.currentIndex();
    if (current.isValid() && current.row() < model.rowCount()) {
        place.currentId_ = model.idAt(current.row());
        place.currentRow_ = current.row();
        place.currentColumn_ = current.column();
    }
    // Read from the selection's ranges: asking for every selected row tests every cell of each.
    std::vector<ListSelection::Rows> rows;
    for (const QItemSelectionRange &range : list.selectionModel()->selection())
        rows.push_back({range.top(), range.bottom()});
    place.ids_ = model.ids();
    place.selected_ = ListSelection(place.ids_, std::move(rows));
    return place;
}

bool ListPlace::sameList(const CustomerListModel &model) const
{
    // The shared pointer settles most of the cost when nothing was replaced; only distinct vectors
    // are compared id by id. Two null pointers count as the same list.
    const auto &ids = model.ids();
    return ids == ids_ || (ids && ids_ && *ids == *ids_);
}

void ListPlace::findAgain(const CustomerListModel &model, QItemSelection &selection,
                          std::optional<int> &currentRow) const
{
    const int rows = model.rowCount();
    const int lastColumn = model.columnCount() - 1;
    if (sameList(model)) {
        if (currentId_)
            currentRow = currentRow_;
        for (const ListSelection::Rows &range : selected_.ranges())
            selection.select(model.index(range.first, 0), model.index(range.last, lastColumn));
        return;
    }
    // Sorted for the binary search below; list order is not needed, since the loop walks the
    // model's rows.
    std::vector<std::int64_t> selectedIds = rows > 0 ? selected_.ids() : std::vector<std::int64_t>();
    std::sort(selectedIds.begin(), selectedIds.end());
    int rangeStart = -1;
    auto closeRange = [&](int end) {
        if (rangeStart >= 0)
            selection.select(model.index(rangeStart, 0), model.index(end, lastColumn));
        rangeStart = -1;
    };
    // Neighbouring hits are gathered into one range: with rows 2, 3 and 5 selected, row 4 closes
    // 2–3 and row 6 closes 5–5. A run reaching the last row is closed after the loop.
    for (int row = 0; row < rows; ++row) {
        const std::int64_t id = model.idAt(row);
        if (currentId_ && id == *currentId_)
            currentRow = row;
        if (std::binary_search(selectedIds.begin(), selectedIds.end(), id)) {
            if (rangeStart < 0)
                rangeStart = row;
        } else {
            closeRange(row - 1);
        }
    }
    closeRange(rows - 1);
}

void ListPlace::restore(QTableView &list, const CustomerListModel &model) const
{
    std::optional<int> currentRow;
    QItemSelection selection;
    findAgain(model, selection, currentRow);

    // The scroll bar knows the new row count only after the view has laid its rows out.
    list.doItemsLayout();
    QItemSelectionModel *selectionModel = list.selectionModel();
    // NoUpdate moves the current cell without altering the selection, which is replaced separately
    // below.
    if (currentRow)
        selectionModel->setCurrentIndex(model.index(*currentRow, currentColumn_), QItemSelectionModel::NoUpdate);
    if (!selection.isEmpty())
        selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
    // A customer moved from row 10 to 13 gives a shift of 3, or 60 with 20-pixel rows when
    // scrolling per pixel. Row 0 stands for every row's height.
    int shift = currentRow ? *currentRow - currentRow_ : 0;
    if (list.verticalScrollMode() == QAbstractItemView::ScrollPerPixel)
        shift *= list.rowHeight(0);
    list.verticalScrollBar()->setValue(scrollValue_ + shift);
    if (currentRow)
        list.scrollTo(model.index(*currentRow, currentColumn_), QAbstractItemView::EnsureVisible);
}
