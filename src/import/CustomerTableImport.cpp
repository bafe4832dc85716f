#include "import/CustomerTableImport.h"

#include "export/CustomerTableFormat.h"
#include "import/CustomerTable.h"
#include "import/ImportFile.h"
#include "import/ReportCells.h"
#include "import/ReportLoader.h"
#include "import/RowWriter.h"
#include "import/RunImport.h"
#include "list/ListFill.h"
#include "store/AppState.h"
#include "store/Host.h"
#include "store/Indexes.h"
#include "store/Statement.h"

#include <span>
#include <unordered_map>

namespace kelvane {

namespace {

// Field positions in a line (0-based).
enum Field { Qq = 1, Ww, Zfb, Tel, Xm, Wx, Yn, Bs, Dm, Ddh, Dz, Cz, Amount, Addtime, Spsx, Wl, Kddh };

// How a line's record stands against the stored ones with its key.
enum class Stored { Missing, Same, Different, Failed };

// Runs a query that gives one row whose first column is NULL when no record has the key, else 1 when
// any such record differs from the line and 0 when they all hold its values.
Stored storedState(Statement &query, std::span<const SqlRef> values)
{
    if (!query.bindRefs(values))
        return Stored::Failed;
    Stored result = Stored::Failed;
    if (query.step() == Statement::Step::Row)
        result = query.isNull(0) ? Stored::Missing : query.integer(0) != 0 ? Stored::Different : Stored::Same;
    query.reset();
    return result;
}

// True when neither table holds a row (false also when that cannot be read).
bool tablesEmpty(CustomerDatabase &db)
{
    Statement query(db, "SELECT NOT EXISTS (SELECT 1 FROM main_vexa) AND NOT EXISTS (SELECT 1 FROM vexa_com)");
    return query.step() == Statement::Step::Row && query.integer(0) != 0;
}

// Keys looked up by a string_view without making a string.
struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};
using StoredIds = std::unordered_map<std::string, std::int64_t, KeyHash, std::equal_to<>>;

// Rows are customers; every row counts its customer, and its order when it has an order number. A stored
// row that already holds the line's values counts as updated without being written again: a file imported
// a second time then costs one look-up per record, not a rewrite of every page of both tables and their
// indexes. The look-up itself tells whether the record is stored and whether it differs.
//
// A batch that begins on empty tables (the first import into a new data folder) drops the lookup indexes
// and builds them again before its commit, and finds the records it stored itself in memory: the tables
// then hold nothing else, since the batch holds the connection and its transaction keeps other programs
// from committing.
class TableRows : public RowStore {
public:
    TableRows(CustomerDatabase &db, Host &host, const CustomerTable &table)
        : db_(db), host_(host), table_(table),
          findCustomer_(db, "SELECT max(NOT (qq IS ?1 AND zfb IS ?2 AND tel IS ?3 AND xm IS ?4 AND wx IS ?5 AND "
                            "yn IS ?6 AND bs IS ?7)) FROM main_vexa WHERE ww=?8"),
          addCustomer_(db, "INSERT INTO main_vexa (qq, ww, zfb, tel, xm, wx, yn, bs) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
          updateCustomer_(db, "UPDATE main_vexa SET qq=?1, zfb=?2, tel=?3, xm=?4, wx=?5, yn=?6, bs=?7 WHERE ww=?8 AND "
                              "NOT (qq IS ?1 AND zfb IS ?2 AND tel IS ?3 AND xm IS ?4 AND wx IS ?5 AND yn IS ?6 "
                              "AND bs IS ?7)"),
          findOrder_(db, "SELECT max(NOT (dm IS ?1 AND dz IS ?2 AND cz IS ?3 AND qqqq IS ?4 AND addtime IS ?5 AND "
                         "spsx IS ?6 AND wl IS ?7 AND kddh IS ?8 AND ww IS ?9)) FROM vexa_com WHERE ddh=?10"),
          addOrder_(db, "INSERT INTO vexa_com (dm, dz, cz, qqqq, addtime, spsx, wl, kddh, ww, ddh) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          updateOrder_(db, "UPDATE vexa_com SET dm=?1, dz=?2, cz=?3, qqqq=?4, addtime=?5, spsx=?6, wl=?7, kddh=?8, "
                           "ww=?9 WHERE ddh=?10 AND NOT (dm IS ?1 AND dz IS ?2 AND cz IS ?3 AND qqqq IS ?4 AND "
                           "addtime IS ?5 AND spsx IS ?6 AND wl IS ?7 AND kddh IS ?8 AND ww IS ?9)"),
          updateCustomerById_(db, "UPDATE main_vexa SET qq=?, zfb=?, tel=?, xm=?, wx=?, yn=?, bs=? WHERE id=?"),
          updateOrderById_(db, "UPDATE vexa_com SET dm=?, dz=?, cz=?, qqqq=?, addtime=?, spsx=?, wl=?, kddh=?, ww=? "
                               "WHERE id=?")
    {
    }

    std::size_t rowCount() const override { return table_.rowCount(); }

    RowWrite storeRow(std::size_t row) override
    {
        if (batchBegins_) {
            batchBegins_ = false;
            if (tablesEmpty(db_)) {
                indexesDropped_ = true;
                if (!dropIndexes(db_))
                    return RowWrite::DatabaseFailed;
                fresh_ = true;
                freshCustomers_.reserve(rowCount() - row);
                freshOrders_.reserve(rowCount() - row);
            }
        }
        table_.readRow(table_.rowCount() - 1 - row, fields_);
        const RowWrite customerWrite = storeCustomer();
        if (customerWrite == RowWrite::DatabaseFailed) {
            if (!value(Ddh).empty())
                ++orders_.addFailed;
            showRunning();
            return customerWrite;
        }
        const RowWrite orderWrite = value(Ddh).empty() ? RowWrite::Done : storeOrder();
        showRunning();
        return customerWrite == RowWrite::Done ? orderWrite : customerWrite;
    }

    // Builds the indexes a fresh batch dropped.
    RowWrite finishBatch() override
    {
        const bool rebuild = indexesDropped_;
        forgetBatch();
        return !rebuild || ensureIndexes(db_) ? RowWrite::Done : RowWrite::DatabaseFailed;
    }

    // Called before every batch.
    void keepCounts() override
    {
        keptCustomers_ = customers_;
        keptOrders_ = orders_;
        forgetBatch();
    }

    // The batch was rolled back, and its dropped indexes with it.
    void restoreCounts() override
    {
        customers_ = keptCustomers_;
        orders_ = keptOrders_;
        forgetBatch();
    }

    // Rows never tried count as failed adds.
    void failRemaining(std::size_t row) override
    {
        for (; row < rowCount(); ++row) {
            table_.readRow(rowCount() - 1 - row, fields_);
            ++customers_.addFailed;
            if (!value(Ddh).empty())
                ++orders_.addFailed;
        }
        showRunning();
    }

    const TableImportCounts &customers() const { return customers_; }
    const TableImportCounts &orders() const { return orders_; }

private:
    std::string_view value(Field field) const { return fieldValue(fields_[field]); }

    std::string_view blacklistValue() const { return value(Yn) == kBlacklistedMark ? "true" : "false"; }

    SqlRef amount() const
    {
        const auto number = amountOfField(value(Amount));
        return number ? SqlRef(*number) : SqlRef(nullptr);
    }

    void forgetBatch()
    {
        batchBegins_ = true;
        fresh_ = false;
        indexesDropped_ = false;
        freshCustomers_.clear();
        freshOrders_.clear();
    }

    // In a fresh batch: adds the record and notes its id, or updates the one added for an earlier line.
    // `updateValues` are bound before the id.
    RowWrite storeFresh(StoredIds &ids, std::string_view key, Statement &add, Statement &updateById,
                        std::span<const SqlRef> addValues, std::span<const SqlRef> updateValues,
                        TableImportCounts &counts)
    {
        if (const auto found = ids.find(key); found != ids.end()) {
            byId_.assign(updateValues.begin(), updateValues.end());
            byId_.emplace_back(found->second);
            if (updateById.runRefs(byId_)) {
                ++counts.updated;
                return RowWrite::Done;
            }
            ++counts.updateFailed;
            return failureOf(db_);
        }
        if (add.runRefs(addValues)) {
            ids.emplace(key, db_.lastInsertRowId());
            ++counts.added;
            return RowWrite::Done;
        }
        ++counts.addFailed;
        return failureOf(db_);
    }

    RowWrite storeCustomer()
    {
        const std::string_view ww = value(Ww);
        const std::string_view qq = value(Qq), zfb = value(Zfb), tel = value(Tel), xm = value(Xm), wx = value(Wx),
                               yn = blacklistValue(), bs = value(Bs);
        if (fresh_) {
            const SqlRef added[] = {qq, ww, zfb, tel, xm, wx, yn, bs};
            const SqlRef updated[] = {qq, zfb, tel, xm, wx, yn, bs};
            return storeFresh(freshCustomers_, ww, addCustomer_, updateCustomerById_, added, updated, customers_);
        }
        const SqlRef values[] = {qq, zfb, tel, xm, wx, yn, bs, ww};
        switch (storedState(findCustomer_, values)) {
        case Stored::Same:
            ++customers_.updated;
            return RowWrite::Done;
        case Stored::Different:
            if (updateCustomer_.runRefs(values)) {
                ++customers_.updated;
                return RowWrite::Done;
            }
            ++customers_.updateFailed;
            return failureOf(db_);
        case Stored::Missing:
            if (addCustomer_.runRefs({qq, ww, zfb, tel, xm, wx, yn, bs})) {
                ++customers_.added;
                return RowWrite::Done;
            }
            break;
        case Stored::Failed:
            break;
        }
        ++customers_.addFailed;
        return failureOf(db_);
    }

    RowWrite storeOrder()
    {
        addtime_ = tradeTimeText(value(Addtime));
        // The order number comes last, so that the values without it are those an update by id sets.
        const SqlRef values[] = {value(Dm),   value(Dz), value(Cz),   amount(),  addtime_,
                                 value(Spsx), value(Wl), value(Kddh), value(Ww), value(Ddh)};
        if (fresh_)
            return storeFresh(freshOrders_, value(Ddh), addOrder_, updateOrderById_, values,
                              std::span(values).first(std::size(values) - 1), orders_);
        switch (storedState(findOrder_, values)) {
        case Stored::Same:
            ++orders_.updated;
            return RowWrite::Done;
        case Stored::Different:
            if (updateOrder_.runRefs(values)) {
                ++orders_.updated;
                return RowWrite::Done;
            }
            ++orders_.updateFailed;
            return failureOf(db_);
        case Stored::Missing:
            if (addOrder_.runRefs(values)) {
                ++orders_.added;
                return RowWrite::Done;
            }
            break;
        case Stored::Failed:
            break;
        }
        ++orders_.addFailed;
        return failureOf(db_);
    }

public:
    void showRunning()
    {
        host_.setStatusText(kTableCustomerStatusPart, formatTableImportText(kTableCustomerSubject, customers_));
        host_.setStatusText(kTableOrderStatusPart, formatTableImportText(kTableOrderSubject, orders_));
    }

private:
    CustomerDatabase &db_;
    Host &host_;
    const CustomerTable &table_;
    Statement findCustomer_, addCustomer_, updateCustomer_;
    Statement findOrder_, addOrder_, updateOrder_;
    Statement updateCustomerById_, updateOrderById_;
    bool batchBegins_ = true;
    bool fresh_ = false;          // the batch began on empty tables
    bool indexesDropped_ = false; // and dropped the indexes, which its end builds again
    StoredIds freshCustomers_;    // the ids of the records the fresh batch added, by account
    StoredIds freshOrders_;       // and by order number
    std::vector<std::string> fields_;
    std::string addtime_;
    std::vector<SqlRef> byId_;
    TableImportCounts customers_, orders_, keptCustomers_, keptOrders_;
};

// The table, or nothing after the message that says why not.
std::optional<CustomerTable> loadTable(Host &host, const std::filesystem::path &file)
{
    auto refuse = [&host](const char *message) -> std::optional<CustomerTable> {
        host.setStatusText(kStatusLeft, "");
        host.notice(message);
        return std::nullopt;
    };
    host.setStatusText(kStatusLeft, kReadingText);
    std::optional<ImportText> text = ReadImportTextAsUtf8(file, ImportKind::CustomerTable);
    if (!text)
        return refuse(kUnreadableFileMessage);
    if (!text->hasMarker)
        return refuse(importKindInfo(ImportKind::CustomerTable).wrongFileMessage);
    CustomerTable table(std::move(text->utf8));
    if (!table.wellFormed())
        return refuse(kInvalidReportMessage);
    return table;
}

} // namespace

std::string formatTableImportText(const char *subject, const TableImportCounts &counts)
{
    return std::string("【") + subject + "】添加成功：" + std::to_string(counts.added) + "个，失败：" +
           std::to_string(counts.addFailed) + "个。更新成功：" + std::to_string(counts.updated) + "个，失败：" +
           std::to_string(counts.updateFailed) + "个。";
}

ImportOutcome importCustomerTable(AppState &state, Host &host, const std::filesystem::path &file,
                                  const BatchLimits &limits)
{
    ImportOutcome outcome;
    outcome.result = ImportOutcome::Result::Refused;
    const auto table = loadTable(host, file);
    if (!table)
        return outcome;
    ImportRunningState::Hold running(state.importRunning);
    if (!readyToStore(state, host, ImportKind::CustomerTable, running))
        return outcome;
    TableRows rows(state.database, host, *table);
    rows.showRunning();
    // Into empty tables the file goes in one batch, so that their indexes are built once (see TableRows);
    // until it ends there is nothing stored that other work would wait to read.
    const BatchLimits batches = tablesEmpty(state.database) ? BatchLimits{limits.rows, std::chrono::hours(24)} : limits;
    const DatabaseFault fault = storeRows(state.database, host, rows, batches);
    running.release();

    outcome.result = ImportOutcome::Result::Finished;
    outcome.finalTexts = {formatTableImportText(kTableCustomerSubject, rows.customers()),
                          formatTableImportText(kTableOrderSubject, rows.orders())};
    outcome.anyFailed = rows.customers().addFailed + rows.customers().updateFailed + rows.orders().addFailed +
                            rows.orders().updateFailed >
                        0;
    reportDatabaseFault(host, fault, outcome);
    requestRefillKeepingStatus(state, host);
    return outcome;
}

} // namespace kelvane
