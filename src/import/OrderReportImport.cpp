#include "import/OrderReportImport.h"

#include "import/BlacklistAlert.h"
#include "import/FailedCustomers.h"
#include "import/ImportCounts.h"
#include "import/ReportLoader.h"
#include "import/RowWriter.h"
#include "import/RunImport.h"
#include "list/ListFill.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "store/BatchInsert.h"
#include "store/CustomerDatabase.h"
#include "store/ImportLock.h"
#include "store/Statement.h"
#include "store/StoredKeys.h"
#include "text/CityFromAddress.h"
#include "text/ReportCells.h"
#include "text/TextTrim.h"

#include <algorithm>
#include <set>
#include <utility>

namespace kelvane {

namespace {

constexpr const char *kAccountColumn = "买家会员名";
constexpr const char *kAlipayColumn = "买家支付宝账号";
constexpr const char *kPhoneColumn = "联系手机";
constexpr const char *kNameColumn = "收货人姓名";
constexpr const char *kShopColumn = "店铺名称";
constexpr const char *kOrderNumberColumn = "订单编号";
constexpr const char *kAddressColumn = "收货地址";
constexpr const char *kAmountColumn = "总金额";
constexpr const char *kPaidTimeColumn = "订单付款时间";
constexpr const char *kLogisticsColumn = "物流公司";
constexpr const char *kTrackingColumn = "物流单号";

// Positions of the report's columns, looked up by heading once, so that reading a row needs no
// search by name.
struct OrderColumns {
    int account, alipay, phone, name, shop, orderNumber, address, amount, paidTime, logistics, tracking;

    explicit OrderColumns(const ReportTable &table)
        : account(table.column(kAccountColumn)), alipay(table.column(kAlipayColumn)), phone(table.column(kPhoneColumn)),
          name(table.column(kNameColumn)), shop(table.column(kShopColumn)),
          orderNumber(table.column(kOrderNumberColumn)), address(table.column(kAddressColumn)),
          amount(table.column(kAmountColumn)), paidTime(table.column(kPaidTimeColumn)),
          logistics(table.column(kLogisticsColumn)), tracking(table.column(kTrackingColumn))
    {
    }
};

using CustomerFields = FailedCustomer;

constexpr const char *kCustomerColumns = "ww, zfb, tel, xm";
constexpr const char *kOrderColumns = "dm, ddh, dz, cz, qqqq, addtime, wl, kddh, ww";

// What the import counts and keeps while it stores: the customers and orders stored, skipped and failed, the
// customers whose records failed and the ids of the orders stored. A batch or a chunk that is rolled back
// takes them back to a mark made before it.
struct OrderCounts {
    struct Mark {
        ImportCounts customers, orders;
        std::size_t failed = 0;
        StoredOrderIds storedIds;
    };

    Mark mark() const { return {customers, orders, failed.size(), storedIds}; }
    void restore(const Mark &mark)
    {
        customers = mark.customers;
        orders = mark.orders;
        failed.resize(mark.failed);
        storedIds = mark.storedIds;
    }

    ImportCounts customers, orders;
    std::vector<CustomerFields> failed;
    StoredOrderIds storedIds; // for the alert of blacklisted buyers
};

// The rows of one chunk on a server, [first, end): their accounts and order numbers looked up at once, their
// new customers and orders written together when the chunk ends.
struct OrderChunk {
    explicit OrderChunk(CustomerDatabase &db)
        : newCustomers(db, "main_vexa", kCustomerColumns, 4), newOrders(db, "vexa_com", kOrderColumns, 9)
    {
    }

    std::size_t first = 0, end = 0;
    std::set<std::string> accounts, orderNumbers; // stored, or about to be
    BatchInsert newCustomers, newOrders;
    OrderCounts::Mark before;
};

// The rows stored as the file takes them: each row looked up and stored at once, a statement costing no trip
// there, while a chunk's savepoint would copy every page it changes.
//
// A one-row insert has written nothing of its own when a row is refused, so "OR FAIL" changes no outcome. It
// spares SQLite a copy of every page the row changes, which it otherwise keeps for each statement that sets
// off a trigger (the list's record of the keys written) in case the statement fails half way.
class OrderRows : public ImportRows {
public:
    OrderRows(CustomerDatabase &db, Host &host, const ReportTable &table)
        : db_(db), table_(table), columns_(table), host_(host),
          findCustomer_(db, "SELECT 1 FROM main_vexa WHERE ww=? LIMIT 1"),
          addCustomer_(db, "INSERT OR FAIL INTO main_vexa (ww, zfb, tel, xm) VALUES (?, ?, ?, ?)"),
          findOrder_(db, "SELECT 1 FROM vexa_com WHERE ddh=? LIMIT 1"),
          addOrder_(db, "INSERT OR FAIL INTO vexa_com (dm, ddh, dz, cz, qqqq, addtime, wl, kddh, ww) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
    {
    }

    std::size_t rowCount() const override { return table_.rowCount(); }
    RowWrite storeRow(std::size_t row) override { return storeRecords(row, nullptr); }
    void keepCounts() override { batchStart_ = counts_.mark(); }
    void restoreCounts() override { counts_.restore(batchStart_); }

    void failRemaining(std::size_t row) override
    {
        for (; row < table_.rowCount(); ++row) {
            table_.readRow(row, cells_);
            counts_.failed.push_back(customerOfRow());
            ++counts_.customers.failed;
            ++counts_.orders.failed;
        }
        showRunning();
    }

    void beforeStoring() override { firstNewCustomer_ = nextCustomerId(db_); }
    void afterStoring(ImportOutcome &outcome) override
    {
        outcome.blacklisted = findBlacklistedOrders(db_, counts_.storedIds, firstNewCustomer_);
    }
    std::vector<std::string> finalTexts() const override
    {
        return {FormatImportResult(kCustomerSubject, counts_.customers, true),
                FormatImportResult(kOrderSubject, counts_.orders, true)};
    }
    void showFinalTexts(Host &host, const std::vector<std::string> &texts) const override
    {
        host.setStatusText(kCustomerStatusPart, texts[0]);
        host.setStatusText(kOrderStatusPart, texts[1]);
    }
    bool anyFailed() const override { return counts_.customers.failed > 0 || counts_.orders.failed > 0; }
    const std::vector<FailedCustomer> *failedCustomers() const override { return &counts_.failed; }

protected:
    // Reads the row and stores its customer and its order: into `chunk` when given, else at once.
    RowWrite storeRecords(std::size_t row, OrderChunk *chunk)
    {
        table_.readRow(row, cells_);
        const CustomerFields customer = customerOfRow();
        if (!table_.isWhole(cells_)) {
            // Nothing of a damaged row is stored: a customer stored with shifted cells would never be repaired
            // by a later import, since its account then exists.
            ++counts_.customers.failed;
            ++counts_.orders.failed;
            counts_.failed.push_back(customer);
            showRunning();
            return RowWrite::Done;
        }
        const RowWrite customerWrite = chunk ? stageCustomer(customer, *chunk) : storeCustomer(customer);
        if (customerWrite == RowWrite::DatabaseFailed) {
            ++counts_.orders.failed;
            showRunning();
            return customerWrite;
        }
        const std::string orderNumber = cell(columns_.orderNumber);
        const RowWrite orderWrite =
            chunk ? stageOrder(orderNumber, customer.account, *chunk) : storeOrder(orderNumber, customer.account);
        showRunning();
        return customerWrite == RowWrite::Done ? orderWrite : customerWrite;
    }

    // Trimmed text of a cell in the row last read. Keys go through here both for the lookup and
    // for storing, so surrounding blanks do not make two keys of one.
    std::string cell(int column) const { return std::string(trimView(ReportTable::cell(cells_, column))); }

    CustomerDatabase &db_;
    const ReportTable &table_;
    OrderColumns columns_;
    std::vector<std::string> cells_;
    OrderCounts counts_;

private:
    CustomerFields customerOfRow() const
    {
        return {cell(columns_.account), cell(columns_.alipay), cell(columns_.phone), cell(columns_.name)};
    }

    RowWrite storeCustomer(const CustomerFields &customer)
    {
        const Lookup found = lookUp(findCustomer_, {customer.account});
        if (found == Lookup::Found) {
            ++counts_.customers.third;
            return RowWrite::Done;
        }
        const RowWrite added = found == Lookup::Missing
                                   ? writeAlone(db_,
                                                [&] {
                                                    return addCustomer_.runRefs({customer.account, customer.alipay,
                                                                                 customer.phone, customer.name});
                                                })
                                   : failureOf(db_);
        if (added == RowWrite::Done) {
            ++counts_.customers.stored;
            return RowWrite::Done;
        }
        ++counts_.customers.failed;
        counts_.failed.push_back(customer);
        return added;
    }

    RowWrite storeOrder(const std::string &orderNumber, const std::string &account)
    {
        const Lookup found = lookUp(findOrder_, {orderNumber});
        if (found == Lookup::Found) {
            ++counts_.orders.third;
            return RowWrite::Done;
        }
        const RowWrite added = found == Lookup::Missing
                                   ? writeAlone(db_, [&] { return addOrder_.run(orderValues(orderNumber, account)); })
                                   : failureOf(db_);
        if (added == RowWrite::Done) {
            ++counts_.orders.stored;
            counts_.storedIds.add(db_.lastInsertRowId());
            return RowWrite::Done;
        }
        ++counts_.orders.failed;
        return added;
    }

    RowWrite stageCustomer(const CustomerFields &customer, OrderChunk &chunk)
    {
        if (!chunk.accounts.insert(customer.account).second) {
            ++counts_.customers.third;
        } else {
            chunk.newCustomers.add({customer.account, customer.alipay, customer.phone, customer.name});
            ++counts_.customers.stored;
        }
        return RowWrite::Done;
    }

    RowWrite stageOrder(const std::string &orderNumber, const std::string &account, OrderChunk &chunk)
    {
        if (!chunk.orderNumbers.insert(orderNumber).second) {
            ++counts_.orders.third;
        } else {
            chunk.newOrders.add(orderValues(orderNumber, account));
            ++counts_.orders.stored;
        }
        return RowWrite::Done;
    }

    // Builds the nine values in the order of kOrderColumns. The city is derived from the trimmed
    // address, while amount, payment time and tracking number reach their converters as the report
    // has them.
    SqlParams orderValues(const std::string &orderNumber, const std::string &account) const
    {
        const std::string address = cell(columns_.address);
        const std::string &rawAmount = ReportTable::cell(cells_, columns_.amount);
        return {cell(columns_.shop),
                orderNumber,
                address,
                CityFromAddress(address),
                amountValue(rawAmount),
                tradeTimeText(ReportTable::cell(cells_, columns_.paidTime)),
                cell(columns_.logistics),
                trackingNumber(ReportTable::cell(cells_, columns_.tracking)),
                account};
    }

    void showRunning()
    {
        host_.setStatusText(kCustomerStatusPart, FormatImportResult(kCustomerSubject, counts_.customers, false));
        host_.setStatusText(kOrderStatusPart, FormatImportResult(kOrderSubject, counts_.orders, false));
    }

    Host &host_;
    Statement findCustomer_;
    Statement addCustomer_;
    Statement findOrder_;
    Statement addOrder_;
    OrderCounts::Mark batchStart_;
    std::int64_t firstNewCustomer_ = 0;
};

// The rows stored as a server takes them: inside a batch a chunk at a time, the chunk's accounts and order
// numbers looked up at once and its new customers and orders written at once when the next chunk starts or
// the batch ends, instead of a round trip per row. A row stored alone (after a batch was rolled back) is
// stored at once.
class ChunkedOrderRows : public OrderRows {
public:
    ChunkedOrderRows(CustomerDatabase &db, Host &host, const ReportTable &table)
        : OrderRows(db, host, table), chunk_(db)
    {
    }

    void beginBatch(std::size_t first, std::size_t last) override
    {
        batchEnd_ = last;
        chunkEnd_ = first;
    }

    RowWrite storeRow(std::size_t row) override
    {
        if (row >= chunkEnd_) {
            const RowWrite written = writeChunk();
            if (written == RowWrite::DatabaseFailed || (written == RowWrite::RecordFailed && !db_.inTransaction()))
                return written;
            if (!beginChunk(row))
                return RowWrite::DatabaseFailed;
        }
        chunk_.end = row + 1;
        return storeRecords(row, &chunk_);
    }

    RowWrite storeRowAlone(std::size_t row) override { return storeRecords(row, nullptr); }

    RowWrite finishBatch() override { return writeChunk(); }

    void restoreCounts() override
    {
        OrderRows::restoreCounts();
        // The batch was rolled back: what its chunk held back is gone with it.
        closeChunk();
    }

private:
    // Around each chunk: when the database refuses its written rows, the chunk is undone alone and stored
    // again row by row, so that only the refused records fail.
    static constexpr const char *kSavepoint = "kelvane_chunk";

    // Looks up the keys of the rows from `row` to the chunk's end and opens the chunk's savepoint.
    bool beginChunk(std::size_t row)
    {
        chunkEnd_ = std::min(batchEnd_, row + kChunkRows);
        chunk_.first = chunk_.end = row;
        std::vector<std::string> accounts, orderNumbers;
        for (std::size_t r = row; r < chunkEnd_; ++r) {
            table_.readRow(r, cells_);
            accounts.push_back(cell(columns_.account));
            orderNumbers.push_back(cell(columns_.orderNumber));
        }
        if (!findStoredKeys(db_, "main_vexa", "ww", accounts, chunk_.accounts) ||
            !findStoredKeys(db_, "vexa_com", "ddh", orderNumbers, chunk_.orderNumbers) ||
            !db_.execute(std::string("SAVEPOINT ") + kSavepoint))
            return false;
        chunkOpen_ = true;
        chunk_.before = counts_.mark();
        return true;
    }

    void closeChunk()
    {
        chunkOpen_ = false;
        chunk_.newCustomers.clear();
        chunk_.newOrders.clear();
    }

    // Writes the chunk's new customers and orders. When the database refuses them, the chunk is undone and
    // its rows stored again one statement at a time, which tells the refused records from the others.
    RowWrite writeChunk()
    {
        if (!chunkOpen_)
            return RowWrite::Done;
        const auto newOrders = static_cast<std::int64_t>(chunk_.newOrders.size());
        const bool written = chunk_.newCustomers.write() && chunk_.newOrders.write();
        closeChunk();
        const std::string savepoint = kSavepoint;
        if (written && newOrders > 0) {
            // The chunk's orders took consecutive ids, the last one noted by the server.
            const std::int64_t last = db_.lastInsertRowId();
            counts_.storedIds.add(last - newOrders + 1, last);
        }
        if (written)
            return db_.execute("RELEASE SAVEPOINT " + savepoint) ? RowWrite::Done : RowWrite::DatabaseFailed;
        if (!db_.execute("ROLLBACK TO SAVEPOINT " + savepoint) || !db_.execute("RELEASE SAVEPOINT " + savepoint))
            return RowWrite::DatabaseFailed;
        counts_.restore(chunk_.before);
        chunkEnd_ = chunk_.first; // the rows are stored now, each at once
        RowWrite result = RowWrite::Done;
        for (std::size_t row = chunk_.first; row < chunk_.end; ++row) {
            const RowWrite stored = storeRecords(row, nullptr);
            if (stored == RowWrite::DatabaseFailed || (stored == RowWrite::RecordFailed && !db_.inTransaction()))
                return stored;
            if (stored == RowWrite::RecordFailed)
                result = stored;
        }
        return result;
    }

    // Rows per chunk: their keys travel in one COPY, their new rows in one more each.
    static constexpr std::size_t kChunkRows = 5000;

    OrderChunk chunk_;
    bool chunkOpen_ = false;
    std::size_t batchEnd_ = 0;
    std::size_t chunkEnd_ = 0;
};

} // namespace

ImportOutcome importOrderReport(AppState &state, Host &host, const std::filesystem::path &file,
                                const BatchLimits &limits)
{
    const auto table =
        loadReport(host, file, ImportKind::OrderReport, {kAlipayColumn, kAccountColumn, kOrderNumberColumn});
    if (!table)
        return {ImportOutcome::Result::Refused, {}, false};
    return storeImport(state, host, ImportKind::OrderReport, file, limits, [&]() -> std::unique_ptr<ImportRows> {
        if (state.database.has(Capability::StatementsTravel))
            return std::make_unique<ChunkedOrderRows>(state.database, host, *table);
        return std::make_unique<OrderRows>(state.database, host, *table);
    });
}

} // namespace kelvane
