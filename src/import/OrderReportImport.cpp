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

// Inside a batch on a server the rows are stored a chunk at a time: the chunk's accounts and order numbers are
// looked up at once, its new customers and orders are written at once when the next chunk starts or the batch
// ends. On the file each row is looked up and stored at once.
constexpr std::size_t kChunkRows = 5000;
constexpr const char *kCustomerColumns = "ww, zfb, tel, xm";
constexpr const char *kOrderColumns = "dm, ddh, dz, cz, qqqq, addtime, wl, kddh, ww";
// Around each chunk: when the database refuses its written rows, the chunk is undone alone and stored again
// row by row, so that only the refused records fail.
constexpr const char *kChunkSavepoint = "kelvane_chunk";

// A one-row insert has written nothing of its own when a row is refused, so "OR FAIL" changes no outcome. It
// spares SQLite a copy of every page the row changes, which it otherwise keeps for each statement that sets
// off a trigger (the list's record of the keys written) in case the statement fails half way.
class OrderRows : public RowStore {
public:
    OrderRows(CustomerDatabase &db, Host &host, const ReportTable &table)
        : db_(db), host_(host), table_(table), columns_(table),
          findCustomer_(db, "SELECT 1 FROM main_vexa WHERE ww=? LIMIT 1"),
          addCustomer_(db, "INSERT OR FAIL INTO main_vexa (ww, zfb, tel, xm) VALUES (?, ?, ?, ?)"),
          findOrder_(db, "SELECT 1 FROM vexa_com WHERE ddh=? LIMIT 1"),
          addOrder_(db, "INSERT OR FAIL INTO vexa_com (dm, ddh, dz, cz, qqqq, addtime, wl, kddh, ww) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          newCustomers_(db, "main_vexa", kCustomerColumns, 4), newOrders_(db, "vexa_com", kOrderColumns, 9)
    {
    }

    std::size_t rowCount() const override { return table_.rowCount(); }

    void beginBatch(std::size_t first, std::size_t last) override
    {
        // On the file a statement per row costs no trip, while a chunk's savepoint copies every page it changes.
        batched_ = db_.has(Capability::StatementsTravel);
        batchEnd_ = last;
        chunkEnd_ = first;
        chunk_ = {first, first};
    }

    RowWrite storeRow(std::size_t row) override
    {
        if (!batched_)
            return storeRowNow(row);
        if (row >= chunkEnd_) {
            const RowWrite written = writeChunk();
            if (written == RowWrite::DatabaseFailed || (written == RowWrite::RecordFailed && !db_.inTransaction()))
                return written;
            if (!beginChunk(row))
                return RowWrite::DatabaseFailed;
        }
        chunk_.second = row + 1;
        return storeRowNow(row);
    }

    RowWrite finishBatch() override
    {
        if (!batched_)
            return RowWrite::Done;
        const RowWrite written = writeChunk();
        batched_ = false;
        return written;
    }

    void keepCounts() override
    {
        keptCustomers_ = customers_;
        keptOrders_ = orders_;
        keptFailures_ = failed_.size();
        keptIds_ = storedIds_;
    }

    void restoreCounts() override
    {
        customers_ = keptCustomers_;
        orders_ = keptOrders_;
        failed_.resize(keptFailures_);
        storedIds_ = keptIds_;
        // The batch was rolled back: what it held back is gone with it, and its rows come again one at a time.
        batched_ = false;
        chunkOpen_ = false;
        newCustomers_.clear();
        newOrders_.clear();
    }

    void failRemaining(std::size_t row) override
    {
        for (; row < table_.rowCount(); ++row) {
            table_.readRow(row, cells_);
            failed_.push_back(customerOfRow());
            ++customers_.failed;
            ++orders_.failed;
        }
        showRunning();
    }

    const ImportCounts &customers() const { return customers_; }
    const ImportCounts &orders() const { return orders_; }
    const std::vector<CustomerFields> &failedCustomers() const { return failed_; }
    const StoredOrderIds &storedOrderIds() const { return storedIds_; }

private:
    RowWrite storeRowNow(std::size_t row)
    {
        table_.readRow(row, cells_);
        const CustomerFields customer = customerOfRow();
        if (!table_.isWhole(cells_)) {
            // Nothing of a damaged row is stored: a customer stored with shifted cells would never be repaired
            // by a later import, since its account then exists.
            ++customers_.failed;
            ++orders_.failed;
            failed_.push_back(customer);
            showRunning();
            return RowWrite::Done;
        }
        const RowWrite customerWrite = storeCustomer(customer);
        if (customerWrite == RowWrite::DatabaseFailed) {
            ++orders_.failed;
            showRunning();
            return customerWrite;
        }
        const RowWrite orderWrite = storeOrder(customer.account);
        showRunning();
        return customerWrite == RowWrite::Done ? orderWrite : customerWrite;
    }

    // Looks up the keys of the rows from `row` to the chunk's end and opens the chunk's savepoint.
    bool beginChunk(std::size_t row)
    {
        chunkEnd_ = std::min(batchEnd_, row + kChunkRows);
        chunk_ = {row, row};
        std::vector<std::string> accounts, orderNumbers;
        for (std::size_t r = row; r < chunkEnd_; ++r) {
            table_.readRow(r, cells_);
            accounts.push_back(cell(columns_.account));
            orderNumbers.push_back(cell(columns_.orderNumber));
        }
        if (!findStoredKeys(db_, "main_vexa", "ww", accounts, storedAccounts_) ||
            !findStoredKeys(db_, "vexa_com", "ddh", orderNumbers, storedOrders_) ||
            !db_.execute(std::string("SAVEPOINT ") + kChunkSavepoint))
            return false;
        chunkOpen_ = true;
        keptChunkCustomers_ = customers_;
        keptChunkOrders_ = orders_;
        keptChunkFailures_ = failed_.size();
        keptChunkIds_ = storedIds_;
        return true;
    }

    // Writes the chunk's new customers and orders. When the database refuses them, the chunk is undone and
    // its rows stored again one statement at a time, which tells the refused records from the others.
    RowWrite writeChunk()
    {
        if (!chunkOpen_)
            return RowWrite::Done;
        chunkOpen_ = false;
        const auto newOrders = static_cast<std::int64_t>(newOrders_.size());
        const bool written = newCustomers_.write() && newOrders_.write();
        newCustomers_.clear();
        newOrders_.clear();
        const std::string savepoint = kChunkSavepoint;
        if (written && newOrders > 0) {
            // The chunk's orders took consecutive ids, the last one noted by the server.
            const std::int64_t last = db_.lastInsertRowId();
            storedIds_.add(last - newOrders + 1, last);
        }
        if (written)
            return db_.execute("RELEASE SAVEPOINT " + savepoint) ? RowWrite::Done : RowWrite::DatabaseFailed;
        if (!db_.execute("ROLLBACK TO SAVEPOINT " + savepoint) || !db_.execute("RELEASE SAVEPOINT " + savepoint))
            return RowWrite::DatabaseFailed;
        customers_ = keptChunkCustomers_;
        orders_ = keptChunkOrders_;
        failed_.resize(keptChunkFailures_);
        storedIds_ = keptChunkIds_;
        const auto [first, end] = chunk_;
        chunkEnd_ = first; // the rows are stored now, each at once
        RowWrite result = RowWrite::Done;
        batched_ = false;
        for (std::size_t row = first; row < end; ++row) {
            const RowWrite written = storeRowNow(row);
            if (written == RowWrite::DatabaseFailed || (written == RowWrite::RecordFailed && !db_.inTransaction())) {
                result = written;
                break;
            }
            if (written == RowWrite::RecordFailed)
                result = written;
        }
        batched_ = true;
        return result;
    }

    std::string cell(int column) const { return std::string(trimView(ReportTable::cell(cells_, column))); }

    CustomerFields customerOfRow() const
    {
        return {cell(columns_.account), cell(columns_.alipay), cell(columns_.phone), cell(columns_.name)};
    }

    RowWrite storeCustomer(const CustomerFields &customer)
    {
        if (batched_) {
            if (!storedAccounts_.insert(customer.account).second) {
                ++customers_.third;
            } else {
                newCustomers_.add({customer.account, customer.alipay, customer.phone, customer.name});
                ++customers_.stored;
            }
            return RowWrite::Done;
        }
        const Lookup found = lookUp(findCustomer_, {customer.account});
        if (found == Lookup::Found) {
            ++customers_.third;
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
            ++customers_.stored;
            return RowWrite::Done;
        }
        ++customers_.failed;
        failed_.push_back(customer);
        return added;
    }

    RowWrite storeOrder(const std::string &account)
    {
        const std::string orderNumber = cell(columns_.orderNumber);
        if (batched_) {
            if (!storedOrders_.insert(orderNumber).second) {
                ++orders_.third;
            } else {
                newOrders_.add(orderValues(orderNumber, account));
                ++orders_.stored;
            }
            return RowWrite::Done;
        }
        const Lookup found = lookUp(findOrder_, {orderNumber});
        if (found == Lookup::Found) {
            ++orders_.third;
            return RowWrite::Done;
        }
        const RowWrite added = found == Lookup::Missing
                                   ? writeAlone(db_, [&] { return addOrder_.run(orderValues(orderNumber, account)); })
                                   : failureOf(db_);
        if (added == RowWrite::Done) {
            ++orders_.stored;
            storedIds_.add(db_.lastInsertRowId());
            return RowWrite::Done;
        }
        ++orders_.failed;
        return added;
    }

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
        host_.setStatusText(kCustomerStatusPart, FormatImportResult(kCustomerSubject, customers_, false));
        host_.setStatusText(kOrderStatusPart, FormatImportResult(kOrderSubject, orders_, false));
    }

    CustomerDatabase &db_;
    Host &host_;
    const ReportTable &table_;
    OrderColumns columns_;
    Statement findCustomer_;
    Statement addCustomer_;
    Statement findOrder_;
    Statement addOrder_;
    BatchInsert newCustomers_;
    BatchInsert newOrders_;
    // Inside a batch: the rows of the chunk being stored, [first, end), and the keys stored or about to be.
    bool batched_ = false;
    bool chunkOpen_ = false;
    std::size_t batchEnd_ = 0;
    std::size_t chunkEnd_ = 0;
    std::pair<std::size_t, std::size_t> chunk_;
    std::set<std::string> storedAccounts_, storedOrders_;
    ImportCounts keptChunkCustomers_, keptChunkOrders_;
    std::size_t keptChunkFailures_ = 0;
    StoredOrderIds keptChunkIds_;
    std::vector<std::string> cells_;
    ImportCounts customers_, orders_, keptCustomers_, keptOrders_;
    std::vector<CustomerFields> failed_;
    std::size_t keptFailures_ = 0;
    // The ids of the orders stored, for the alert of blacklisted buyers.
    StoredOrderIds storedIds_, keptIds_;
};

} // namespace

ImportOutcome importOrderReport(AppState &state, Host &host, const std::filesystem::path &file,
                                const BatchLimits &limits)
{
    ImportOutcome outcome;
    outcome.result = ImportOutcome::Result::Refused;
    const auto table =
        loadReport(host, file, ImportKind::OrderReport, {kAlipayColumn, kAccountColumn, kOrderNumberColumn});
    if (!table)
        return outcome;
    ImportRunningState::Hold running(state.importRunning);
    ImportLock shared(state.database);
    auto record = readyToStore(state, host, ImportKind::OrderReport, running, shared, file);
    if (!record)
        return outcome;
    const std::int64_t firstNewCustomer = nextCustomerId(state.database);
    OrderRows rows(state.database, host, *table);
    const DatabaseFault fault = storeRows(state.database, host, rows, limits, *record, shared);
    running.release();
    shared.release();
    outcome.blacklisted = findBlacklistedOrders(state.database, rows.storedOrderIds(), firstNewCustomer);

    outcome.result = ImportOutcome::Result::Finished;
    outcome.finalTexts = {FormatImportResult(kCustomerSubject, rows.customers(), true),
                          FormatImportResult(kOrderSubject, rows.orders(), true)};
    outcome.anyFailed = rows.customers().failed > 0 || rows.orders().failed > 0;
    host.setStatusText(kCustomerStatusPart, outcome.finalTexts[0]);
    host.setStatusText(kOrderStatusPart, outcome.finalTexts[1]);
    reportDatabaseFault(host, fault, outcome);
    if (!writeFailedCustomers(host, state.paths.programFolder, rows.failedCustomers()))
        outcome.anyFailed = true;
    // The newest customers are at the top of the list, where the seller looks for what was imported.
    requestRefillKeepingStatus(state, host, RefillPlace::Top);
    return outcome;
}

} // namespace kelvane
