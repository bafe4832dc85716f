/*
 * Serves a vector of order rows to a table view, read-only: setRows swaps the whole vector inside
 * a model reset, and data makes each cell's text from it when the view asks. Header and cells take
 * their alignment from the same table, so a title stands over its values.
 */
#include "app/CustomerOrdersModel.h"

namespace {

Qt::Alignment alignmentOf(int column)
{
    switch (kelvane::kOrderAlignments[static_cast<std::size_t>(column)]) {
    case kelvane::ColumnAlignment::Center:
        return Qt::AlignCenter;
    case kelvane::ColumnAlignment::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case kelvane::ColumnAlignment::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

} // namespace

CustomerOrdersModel::CustomerOrdersModel(QObject *parent) : QAbstractTableModel(parent) {}

int CustomerOrdersModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children: a valid parent gives 0, as Qt expects of a flat table model.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CustomerOrdersModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kelvane::kOrderColumnCount;
}

QVariant CustomerOrdersModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kelvane::kOrderColumnCount)
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        const auto row = static_cast<std::size_t>(index.row());
        // The tooltip gives the same text as the cell, so a value cut short by its column can be
        // read in full.
        return QString::fromStdString(rows_[row].cell(index.column(), row));
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignmentOf(index.column()));
    return {};
}

QVariant CustomerOrdersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kelvane::kOrderColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(kelvane::kOrderTitles[static_cast<std::size_t>(section)]);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignmentOf(section));
    return {};
}

void CustomerOrdersModel::setRows(std::vector<kelvane::OrderRow> rows)
{
    // The vector may change only between these two calls, or the view could ask for rows that are
    // gone. The reset also drops the view's selection and current row.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}
