/*
 * Serves the statistics result rows to a Qt table view from one vector. setRows swaps that vector
 * inside a model reset, and the view then pulls sizes, titles and cell texts through the const
 * overrides.
 */
#include "app/AnalysisResultModel.h"

AnalysisResultModel::AnalysisResultModel(QObject *parent) : QAbstractTableModel(parent) {}

int AnalysisResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int AnalysisResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kelvane::kResultColumnCount;
}

QVariant AnalysisResultModel::data(const QModelIndex &index, int role) const
{
    // The row limit comes from the present rows, so an index kept from a longer list gives an
    // empty value: row 5 after setRows with three rows.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kelvane::kResultColumnCount)
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return QString::fromStdString(rows_[static_cast<std::size_t>(index.row())].cell(index.column()));
    return {};
}

QVariant AnalysisResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kelvane::kResultColumnCount ||
        role != Qt::DisplayRole)
        return {};
    return QString::fromUtf8(kelvane::kResultColumnTitles[section]);
}

void AnalysisResultModel::setRows(std::vector<kelvane::AnalysisResultRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}
