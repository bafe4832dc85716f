#include "app/CustomerListModel.h"

CustomerListModel::CustomerListModel(QObject *parent) : QAbstractTableModel(parent)
{
    for (const char *title : kelvane::kCustomerListTitles)
        titles_.append(QString::fromUtf8(title));
}

int CustomerListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_->size());
}

int CustomerListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kelvane::kCustomerListColumnCount;
}

QVariant CustomerListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    return QString::fromStdString((*rows_)[row].cell(index.column(), row));
}

QVariant CustomerListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return titles_.value(section);
}

void CustomerListModel::setRows(std::vector<kelvane::CustomerRow> rows)
{
    beginResetModel();
    rows_ = std::make_shared<const std::vector<kelvane::CustomerRow>>(std::move(rows));
    endResetModel();
}

void CustomerListModel::setTitles(const std::array<std::string, kelvane::kCustomerListColumnCount> &titles)
{
    QStringList next;
    for (const auto &title : titles)
        next.append(QString::fromStdString(title));
    if (next == titles_)
        return;
    titles_ = next;
    emit headerDataChanged(Qt::Horizontal, 0, kelvane::kCustomerListColumnCount - 1);
}
