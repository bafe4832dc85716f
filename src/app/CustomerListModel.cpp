/*
 * Serves a long customer list to a table view while keeping the rows of only a limited number of
 * pages. When data() meets a cell whose row is not in memory, it returns an empty string and
 * passes the page's ids to the reader; pageRead() later stores the rows and signals the view to
 * ask again. setList() gives each list a new number, by which answers meant for an earlier list
 * are recognised. Page lookups stamp a shared use counter, from which keepPage() picks the page to
 * drop.
 */
#include "app/CustomerListModel.h"

#include "list/ListSearch.h"

#include <algorithm>

namespace {

// The rows of positions [first, first + count) of `ids`, one per position, from rows read in that order
// with the customers deleted since left out; a missing customer's row keeps id 0.
std::vector<kelvane::CustomerRow> rowsByPosition(const std::vector<std::int64_t> &ids, std::size_t first,
                                                 std::size_t count, const std::vector<kelvane::CustomerRow> &rows,
                                                 std::size_t &next)
{
    std::vector<kelvane::CustomerRow> placed(count);
    // Both sequences run in the same order, so one forward pass is enough: ids 7, 5, 3 with rows
    // 7, 3 give 7, a blank row, 3. `next` belongs to the caller, so consecutive pages continue
    // through the same rows. A row whose id lies at an earlier position would never match and
    // would leave all later positions blank.
    for (std::size_t i = 0; i < count && next < rows.size(); ++i) {
        if (rows[next].id == ids[first + i])
            placed[i] = rows[next++];
    }
    return placed;
}

// How many positions from the top `rows` (read in list order from the top) cover.
std::size_t positionsCovered(const std::vector<std::int64_t> &ids, const std::vector<kelvane::CustomerRow> &rows)
{
    if (rows.empty())
        return 0;
    // Gaps before the last row count as covered: ids 9, 7, 5 with rows 9, 5 cover 3 positions.
    // Customers missing after the last row stay uncovered, and their positions are requested when
    // shown.
    const auto last = std::find(ids.begin(), ids.end(), rows.back().id);
    return last == ids.end() ? 0 : static_cast<std::size_t>(last - ids.begin()) + 1;
}

} // namespace

// ids_ is never null, here or after setList(), because idAt() and the paging code dereference it
// without a check.
CustomerListModel::CustomerListModel(QObject *parent) : QAbstractTableModel(parent), ids_(std::make_shared<const Ids>())
{
    for (const char *title : kelvane::kCustomerListTitles)
        titles_.append(QString::fromUtf8(title));
}

int CustomerListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : shownRows_;
}

int CustomerListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kelvane::kCustomerListColumnCount;
}

QVariant CustomerListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    // The counts and the amounts line up on their last digit.
    if (role == Qt::TextAlignmentRole)
        return index.column() == kelvane::kOrdersColumn || index.column() == kelvane::kSpendColumn
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant();
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const int row = index.row();
    const auto position = static_cast<std::size_t>(row);
    // The id and the running number are known without the row.
    if (index.column() <= 1) {
        kelvane::CustomerRow known;
        known.id = idAt(row);
        return QString::fromStdString(known.cell(index.column(), position));
    }
    const Page *page = pageOf(row);
    const auto offset = static_cast<std::size_t>(row % kPageRows);
    // A kept page can be shorter than its positions: 200 covered rows fill page 0 and 72 rows of
    // page 1, so row 200 has offset 72 and page 1 is requested again in full.
    if (!page || offset >= page->rows.size()) {
        requestPage(row / kPageRows);
        return QString();
    }
    const kelvane::CustomerRow &loaded = page->rows[offset];
    // A customer deleted since the fill shows empty cells until the refill that follows every delete.
    return loaded.id != 0 ? QString::fromStdString(loaded.cell(index.column(), position)) : QString();
}

// The pointer holds only until keepPage() replaces or drops the page, or setList() clears them
// all.
const CustomerListModel::Page *CustomerListModel::pageOf(int row) const
{
    const auto found = pages_.find(row / kPageRows);
    if (found == pages_.end())
        return nullptr;
    found->second.lastUse = ++useClock_;
    return &found->second;
}

const kelvane::CustomerRow *CustomerListModel::loadedRow(int row) const
{
    if (row < 0 || row >= shownRows_)
        return nullptr;
    // Unlike data(), this does not request a missing page, though finding one counts as a use.
    const Page *page = pageOf(row);
    const auto offset = static_cast<std::size_t>(row % kPageRows);
    if (!page || offset >= page->rows.size() || page->rows[offset].id == 0)
        return nullptr;
    return &page->rows[offset];
}

QVariant CustomerListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A sort stays through every view; the seller learns here how to end it.
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal && section == kelvane::kListOrderColumn)
        return QString::fromUtf8("点击恢复列表原来的顺序：最新的客户在前，回头客按累计消费从高到低");
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return titles_.value(section);
}

void CustomerListModel::setList(std::shared_ptr<const Ids> ids, std::vector<kelvane::CustomerRow> firstRows)
{
    beginResetModel();
    ids_ = ids ? std::move(ids) : std::make_shared<const Ids>();
    shownRows_ = static_cast<int>(ids_->size());
    // The new number makes pageRead() drop late answers for the previous list. Those answers
    // return before touching requested_, so it must be emptied here or the same page numbers would
    // stay blocked in the new list.
    ++list_;
    pages_.clear();
    requested_.clear();
    // The rows read with the fill show at once.
    const std::size_t covered = positionsCovered(*ids_, firstRows);
    std::size_t next = 0;
    for (std::size_t first = 0; first < covered; first += kPageRows) {
        const std::size_t count = std::min<std::size_t>(kPageRows, covered - first);
        keepPage(static_cast<int>(first / kPageRows), rowsByPosition(*ids_, first, count, firstRows, next));
    }
    endResetModel();
}

void CustomerListModel::pageRead(std::uint64_t list, int page, std::size_t idsRead,
                                 const std::vector<kelvane::CustomerRow> &rows)
{
    if (list != list_)
        return;
    // Cleared before the range checks, so the page can be requested again if nothing is kept now
    // or it is dropped later.
    requested_.erase(page);
    const auto first = static_cast<std::size_t>(page) * kPageRows;
    if (first >= static_cast<std::size_t>(shownRows_))
        return;
    // A page asked for while fewer rows were shown covers only the start of the page.
    const std::size_t count = std::min(idsRead, static_cast<std::size_t>(shownRows_) - first);
    if (count == 0)
        return;
    std::size_t next = 0;
    keepPage(page, rowsByPosition(*ids_, first, count, rows, next));
    // Columns 0 and 1 come from the ids alone and do not change when rows arrive.
    emit dataChanged(index(static_cast<int>(first), 2),
                     index(static_cast<int>(first + count) - 1, kelvane::kCustomerListColumnCount - 1));
}

void CustomerListModel::keepPage(int page, std::vector<kelvane::CustomerRow> rows)
{
    pages_[page] = Page{std::move(rows), ++useClock_};
    // The page just stored has the highest stamp, so it is not the one dropped.
    while (pages_.size() > kKeptPages) {
        const auto oldest = std::min_element(pages_.begin(), pages_.end(), [](const auto &a, const auto &b) {
            return a.second.lastUse < b.second.lastUse;
        });
        pages_.erase(oldest);
    }
}

void CustomerListModel::requestPage(int page) const
{
    if (!reader_ || requested_.count(page))
        return;
    // Marked before the call: a reader that answered at once would otherwise have its mark set
    // after pageRead() cleared it, and the page could not be requested again in this list.
    requested_.insert(page);
    const auto first = static_cast<std::size_t>(page) * kPageRows;
    // The last page may be short: with 300 rows, page 2 starts at 256 and asks for 44 ids. The
    // caller must pass a page that starts inside the list, or the subtraction would wrap.
    const std::size_t count = std::min<std::size_t>(kPageRows, static_cast<std::size_t>(shownRows_) - first);
    reader_(list_, page,
            std::vector<std::int64_t>(ids_->begin() + static_cast<std::ptrdiff_t>(first),
                                      ids_->begin() + static_cast<std::ptrdiff_t>(first + count)));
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
