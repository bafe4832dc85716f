#include "app/ListPlace.h"

#include "app/CustomerListModel.h"

#include <algorithm>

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
    const QItemSelection selection = list.selectionModel()->selection();
    std::size_t selected = 0;
    for (const QItemSelectionRange &range : selection)
        selected += static_cast<std::size_t>(range.height());
    place.selectedIds_.reserve(selected);
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom() && row < model.rowCount(); ++row)
            place.selectedIds_.push_back(model.idAt(row));
    }
    std::sort(place.selectedIds_.begin(), place.selectedIds_.end());
    return place;
}

void ListPlace::restore(QTableView &list, const CustomerListModel &model) const
{
    std::optional<int> currentRow;
    QItemSelection selection;
    int rangeStart = -1;
    const int rows = model.rowCount();
    const int lastColumn = model.columnCount() - 1;
    auto closeRange = [&](int end) {
        if (rangeStart >= 0)
            selection.select(model.index(rangeStart, 0), model.index(end, lastColumn));
        rangeStart = -1;
    };
    for (int row = 0; row < rows; ++row) {
        const std::int64_t id = model.idAt(row);
        if (currentId_ && id == *currentId_)
            currentRow = row;
        if (std::binary_search(selectedIds_.begin(), selectedIds_.end(), id)) {
            if (rangeStart < 0)
                rangeStart = row;
        } else {
            closeRange(row - 1);
        }
    }
    closeRange(rows - 1);

    // The scroll bar knows the new row count only after the view has laid its rows out.
    list.doItemsLayout();
    QItemSelectionModel *selectionModel = list.selectionModel();
    if (currentRow)
        selectionModel->setCurrentIndex(model.index(*currentRow, currentColumn_), QItemSelectionModel::NoUpdate);
    if (!selection.isEmpty())
        selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
    int shift = currentRow ? *currentRow - currentRow_ : 0;
    if (list.verticalScrollMode() == QAbstractItemView::ScrollPerPixel)
        shift *= list.rowHeight(0);
    list.verticalScrollBar()->setValue(scrollValue_ + shift);
    if (currentRow)
        list.scrollTo(model.index(*currentRow, currentColumn_), QAbstractItemView::EnsureVisible);
}
