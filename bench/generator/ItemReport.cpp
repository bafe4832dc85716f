// The item report: one or more item rows per order, order numbers shared with the order report.
#include "FakeData.h"
#include "GbkFile.h"
#include "GenRandom.h"
#include "ReportFiles.h"
#include "ReportReader.h"
#include "SampleTables.h"

#include "store/disk/FileIo.h"
#include "text/GbkCodec.h"

#include <algorithm>
#include <map>
#include <unordered_set>
#include <vector>

namespace kelvane::gen {

// Writes an item report of the requested number of rows as GBK text. The orders come from a given
// order report, read whole and reduced to its distinct numbers before the output is begun, or from
// the seeded generator. Both sources yield the same small order record, which the row loop spreads
// over one to three item rows. Each row draws from a random source keyed by its own index, so the
// same seed and orders give the same rows.
const char *const kItemReportHeader[10] = {"订单编号", "标题",     "价格", "购买数量", "外部系统编号",
                                           "商品属性", "套餐信息", "备注", "订单状态", "商家编码"};

namespace {

struct ItemOrder {
    std::string number;
    // An index into kItemTitles; a title from a given report that is not in that table becomes 0.
    int titleIndex = 0;
    std::string status;
};

// Gives -1 for a missing column, which cellAt turns into an empty cell; of two equal names the
// first wins.
int columnOf(const std::vector<std::string> &header, std::string_view name)
{
    const auto found = std::find(header.begin(), header.end(), name);
    return found == header.end() ? -1 : static_cast<int>(found - header.begin());
}

// Turns GBK cells of an order report into item orders. GBK never uses the bytes of quotes, commas
// or line ends inside a character, so the report is split as GBK and only a few texts are decoded.
class OrderCells {
public:
    OrderCells()
    {
        // Encoding the titles once lets order() compare raw GBK cells, and keeping the table's
        // order makes a position in titles_ the titleIndex.
        for (std::string_view title : kItemTitles)
            titles_.push_back(utf8ToGbk(title));
    }

    void readHeader(const std::vector<std::string> &cells)
    {
        std::vector<std::string> names;
        for (const std::string &cell : cells)
            names.push_back(gbkToUtf8(cell));
        number_ = columnOf(names, "订单编号");
        title_ = columnOf(names, "宝贝标题");
        status_ = columnOf(names, "订单状态");
    }

    bool hasNumberColumn() const { return number_ >= 0; }

    ItemOrder order(const std::vector<std::string> &cells)
    {
        ItemOrder order;
        order.number = cellAt(cells, number_);
        const auto title = std::find(titles_.begin(), titles_.end(), cellAt(cells, title_));
        order.titleIndex = title == titles_.end() ? 0 : static_cast<int>(title - titles_.begin());
        const std::string status = cellAt(cells, status_);
        // A distinct status is decoded once and then found by its GBK bytes, so 1,000 rows with 4
        // statuses need 4 conversions.
        auto known = statuses_.find(status);
        if (known == statuses_.end())
            known = statuses_.emplace(status, gbkToUtf8(status)).first;
        order.status = known->second;
        return order;
    }

private:
    static std::string cellAt(const std::vector<std::string> &cells, int column)
    {
        return column >= 0 && column < static_cast<int>(cells.size()) ? cells[column] : std::string();
    }

    std::vector<std::string> titles_;
    std::map<std::string, std::string> statuses_;
    int number_ = -1;
    int title_ = -1;
    int status_ = -1;
};

// The distinct orders of an order report, in the order of the file.
std::string ordersFromReport(const std::filesystem::path &report, std::vector<ItemOrder> &orders)
{
    const auto bytes = FileIo::readAll(report);
    if (!bytes)
        return "无法读取订单报表";
    OrderCells reader;
    std::unordered_set<std::string> seen;
    const ReportShape shape = readReport(*bytes, [&](std::size_t row, const std::vector<std::string> &cells) {
        if (row == 0) {
            reader.readHeader(cells);
            return;
        }
        ItemOrder order = reader.order(cells);
        // Only the first row of a number counts: rows numbered 7, 7, 8 give orders 7 and 8, with
        // the title and status of the first 7.
        if (!order.number.empty() && seen.insert(order.number).second)
            orders.push_back(std::move(order));
    });
    if (!shape.wellFormed || !reader.hasNumberColumn())
        return "不是订单报表";
    // An empty list has to stop here, because writeItemReport takes an index modulo its size.
    if (orders.empty())
        return "订单报表没有订单";
    return {};
}

// Orders as the order report of the same seed numbers them, skipping its repeated rows.
class GeneratedOrders {
public:
    explicit GeneratedOrders(std::uint64_t seed) : seed_(seed) {}
    ItemOrder next()
    {
        // If rows 2 and 3 are repeats, the first three calls give orders 0, 1 and 4.
        while (isRepeatedRow(seed_, index_))
            ++index_;
        const FakeOrder order = makeOrder(seed_, index_++);
        return {order.number, order.titleIndex, order.status};
    }

private:
    std::uint64_t seed_;
    std::uint64_t index_ = 0;
};

void appendItemRow(std::string &text, const ItemOrder &order, int titleIndex, std::uint64_t seed, std::uint64_t row)
{
    GenRandom random(seed, Stream::ItemRows, row);
    appendCell(text, order.number, true, true);
    appendCell(text, kItemTitles[titleIndex]);
    // Between 990 and 39900 cents in steps of 10. The draws run in a fixed order, so adding one
    // changes later cells of the same row but leaves other rows alone.
    appendCell(text, formatCents(random.between(99, 3990) * 10));
    appendCell(text, std::to_string(random.chance(85) ? 1 : random.between(2, 4)));
    appendCell(text, "");
    appendCell(text, makeAttributes(seed, row, titleIndex));
    appendCell(text, random.chance(10) ? "官方标配" : "");
    appendCell(text, "");
    appendCell(text, order.status);
    appendCell(text, random.chance(60) ? std::string("SJ") + random.digits(6) : std::string());
    text += "\r\n";
}

} // namespace

std::string writeItemReport(const ItemReportOptions &options, const std::filesystem::path &out)
{
    std::vector<ItemOrder> fromFile;
    if (options.ordersFrom) {
        if (std::string error = ordersFromReport(*options.ordersFrom, fromFile); !error.empty())
            return error;
    }
    GeneratedOrders generated(options.seed);
    GbkFile file(out);
    if (!file.ok())
        return "无法写入文件";
    bool first = true;
    for (const char *name : kItemReportHeader) {
        appendCell(file.text(), name, first);
        first = false;
    }
    file.text() += "\r\n";
    std::uint64_t row = 0;
    for (std::uint64_t orderIndex = 0; row < options.rows; ++orderIndex) {
        // Past the end of a given report its orders come round again, as repeats.
        const ItemOrder order = options.ordersFrom ? fromFile[orderIndex % fromFile.size()] : generated.next();
        // Item counts share the stream of the rows, so their index is complemented: order 0 uses
        // the highest 64-bit value and later orders count down, away from the row indexes that
        // count up from 0.
        GenRandom random(options.seed, Stream::ItemRows, ~orderIndex);
        const auto items = random.chance(80) ? 1 : random.between(2, 3);
        // The row limit may cut an order short: with 5 rows wanted and orders of 2, 2 and 3 items,
        // the third gets one row.
        for (std::int64_t item = 0; item < items && row < options.rows; ++item, ++row) {
            const int titleIndex =
                item == 0 ? order.titleIndex : static_cast<int>(random.below(std::size(kItemTitles)));
            appendItemRow(file.text(), order, titleIndex, options.seed, row);
        }
        file.flushIfLarge();
    }
    return file.finish() ? std::string() : "写入文件失败";
}

} // namespace kelvane::gen
