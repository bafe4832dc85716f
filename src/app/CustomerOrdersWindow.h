// "<account> 的详细交易情况": one customer's contact data and orders, with totals, search, delete and
// the order page.
#pragma once

#include "customers/CustomerOrders.h"
#include "customers/LinkSettings.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class CustomerOrdersModel;

namespace kelvane {
struct AppState;
class Host;
} // namespace kelvane

class CustomerOrdersWindow : public QWidget {
    Q_OBJECT

public:
    // A window of its own (not modal) over the given customer; it deletes itself when closed.
    CustomerOrdersWindow(kelvane::AppState &state, kelvane::Host &host, kelvane::SelectedCustomer customer,
                         kelvane::LinkSettings links, QWidget *parent = nullptr);

    QPlainTextEdit *infoBox() const { return infoBox_; }
    QComboBox *searchField() const { return searchField_; }
    QLineEdit *searchBox() const { return searchBox_; }
    QPushButton *searchButton() const { return searchButton_; }
    QPushButton *clearButton() const { return clearButton_; }
    QPushButton *viewButton() const { return viewButton_; }
    QPushButton *deleteButton() const { return deleteButton_; }
    QTableView *orderList() const { return list_; }
    CustomerOrdersModel *model() const { return model_; }
    QMenu *popupMenu() const { return popup_; }
    QString statusText() const;
    // The first and last trade days, shown beside the totals.
    QString tradeDatesText() const;

private:
    QWidget *buildHeader();
    void buildList();
    void showRows();
    void fitColumns();
    std::optional<std::size_t> currentRow() const;
    void search();
    void clearSearch();
    void deleteCurrent();
    void viewCurrent();

    kelvane::CustomerOrders orders_;
    kelvane::LinkSettings links_;

    QPlainTextEdit *infoBox_ = nullptr;
    QComboBox *searchField_ = nullptr;
    QLineEdit *searchBox_ = nullptr;
    QPushButton *searchButton_ = nullptr;
    QPushButton *clearButton_ = nullptr;
    QPushButton *viewButton_ = nullptr;
    QPushButton *deleteButton_ = nullptr;
    QTableView *list_ = nullptr;
    CustomerOrdersModel *model_ = nullptr;
    QMenu *popup_ = nullptr;
    QLabel *status_ = nullptr;
    QLabel *tradeDates_ = nullptr;
};
