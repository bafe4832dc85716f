// The main customer list for a QTableView: the customers' ids in list order, and the rows of the pages the
// view shows, read by id when the view first asks for them and kept for a bounded number of pages. A list
// of two million customers costs 16 MB of ids; its rows are never all in memory.
#pragma once

#include "list/CustomerRow.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CustomerListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Rows per page read at once, and how many pages the model keeps.
    static constexpr int kPageRows = 128;
    static constexpr std::size_t kKeptPages = 48;

    using Ids = std::vector<std::int64_t>;
    // Reads the customers of `ids` (one page of list `list`) somewhere else and hands them to pageRead.
    using PageReader = std::function<void(std::uint64_t list, int page, std::vector<std::int64_t> ids)>;

    explicit CustomerListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // A row whose page has not been read yet shows its position and id only, and asks for the page.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setPageReader(PageReader reader) { reader_ = std::move(reader); }

    // Shows another list: its ids and the rows already read of its start (in list order). One model reset,
    // whatever the list's length: cheaper for the view than adding a million rows to a shorter list.
    void setList(std::shared_ptr<const Ids> ids, std::vector<kelvane::CustomerRow> firstRows = {});
    // The rows read for page `page` of list `list` from its first `idsRead` ids, as readCustomersById
    // gives them (customers deleted since left out); ignored when another list is shown by now.
    void pageRead(std::uint64_t list, int page, std::size_t idsRead, const std::vector<kelvane::CustomerRow> &rows);
    // Titles as a fill gives them: the sorted column carries its arrow.
    void setTitles(const std::array<std::string, kelvane::kCustomerListColumnCount> &titles);

    // The list shown: its ids.
    const std::shared_ptr<const Ids> &ids() const { return ids_; }
    std::int64_t idAt(int row) const { return (*ids_)[static_cast<std::size_t>(row)]; }
    // The row as read with its page; nullptr while the page is not in memory or the customer is gone.
    const kelvane::CustomerRow *loadedRow(int row) const;
    QString title(int column) const { return titles_.value(column); }

private:
    struct Page {
        // One per position from the page's first, fewer when only its start was read; id 0 for a
        // customer deleted since the fill.
        std::vector<kelvane::CustomerRow> rows;
        mutable std::uint64_t lastUse = 0;
    };

    const Page *pageOf(int row) const;
    void keepPage(int page, std::vector<kelvane::CustomerRow> rows);
    void requestPage(int page) const;

    std::shared_ptr<const Ids> ids_;
    int shownRows_ = 0; // rows of ids_ the view has been told of
    std::uint64_t list_ = 0;
    std::map<int, Page> pages_;
    mutable std::set<int> requested_;
    mutable std::uint64_t useClock_ = 0;
    PageReader reader_;
    QStringList titles_;
};
