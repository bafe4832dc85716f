// The rows of the orders window's list: eleven columns with their titles and alignment.
#pragma once

#include "customers/CustomerOrders.h"

#include <QAbstractTableModel>

#include <vector>

class CustomerOrdersModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit CustomerOrdersModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Replaces every row at once.
    void setRows(std::vector<kelvane::OrderRow> rows);

private:
    std::vector<kelvane::OrderRow> rows_;
};
