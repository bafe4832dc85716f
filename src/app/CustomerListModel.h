// The rows and column titles of the main customer list, for a QTableView.
#pragma once

#include "list/CustomerRow.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <array>
#include <memory>
#include <string>
#include <vector>

class CustomerListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit CustomerListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Replaces every row at once; a fill of a million rows costs one model reset.
    void setRows(std::vector<kelvane::CustomerRow> rows);
    // Titles as a fill gives them: the sorted column carries its arrow.
    void setTitles(const std::array<std::string, kelvane::kCustomerListColumnCount> &titles);

    const std::vector<kelvane::CustomerRow> &rows() const { return *rows_; }
    const kelvane::CustomerRow &rowAt(int row) const { return rows_->at(static_cast<std::size_t>(row)); }
    // The rows shown, for a reader on another thread: a later setRows does not change them.
    std::shared_ptr<const std::vector<kelvane::CustomerRow>> sharedRows() const { return rows_; }
    QString title(int column) const { return titles_.value(column); }

private:
    std::shared_ptr<const std::vector<kelvane::CustomerRow>> rows_ =
        std::make_shared<const std::vector<kelvane::CustomerRow>>();
    QStringList titles_;
};
