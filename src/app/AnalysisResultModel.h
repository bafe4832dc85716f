// The rows of the statistics window's result list: "序号", "项目名称", "数量", "比例".
#pragma once

#include "stats/OrderAnalysis.h"

#include <QAbstractTableModel>

#include <vector>

class AnalysisResultModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit AnalysisResultModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Replaces every row at once.
    void setRows(std::vector<kelvane::AnalysisResultRow> rows);
    const std::vector<kelvane::AnalysisResultRow> &rows() const { return rows_; }

private:
    std::vector<kelvane::AnalysisResultRow> rows_;
};
