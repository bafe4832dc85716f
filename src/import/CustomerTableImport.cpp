#include "import/CustomerTableImport.h"

#include "export/CustomerTableFormat.h"
#include "import/CustomerTable.h"
#include "import/ImportFile.h"
#include "import/ReportLoader.h"
#include "import/RowWriter.h"
#include "import/RunImport.h"
#include "list/ListFill.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "store/Statement.h"
#include "text/ReportCells.h"

namespace kelvane {

namespace {

// Field positions in a line (0-based).
enum Field { Qq = 1, Ww, Zfb, Tel, Xm, Wx, Yn, Bs, Dm, Ddh, Dz, Cz, Amount, Addtime, Spsx, Wl, Kddh };

// Rows are customers; every row counts its customer, and its order when it has an order number. A stored
// row that already holds the line's values counts as updated without being written again: a file imported
// a second time then costs look-ups only, not a rewrite of every page of both tables and their indexes.
class TableRows : public RowStore {
public:
    TableRows(CustomerDatabase &db, Host &host, const CustomerTable &table)
        : db_(db), host_(host), table_(table), findCustomer_(db, "SELECT 1 FROM main_vexa WHERE ww=? LIMIT 1"),
          addCustomer_(db, "INSERT INTO main_vexa (qq, ww, zfb, tel, xm, wx, yn, bs) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
          updateCustomer_(db, "UPDATE main_vexa SET qq=?1, zfb=?2, tel=?3, xm=?4, wx=?5, yn=?6, bs=?7 WHERE ww=?8 AND "
                              "NOT (qq IS ?1 AND zfb IS ?2 AND tel IS ?3 AND xm IS ?4 AND wx IS ?5 AND yn IS ?6 "
                              "AND bs IS ?7)"),
          findOrder_(db, "SELECT 1 FROM vexa_com WHERE ddh=? LIMIT 1"),
          addOrder_(db, "INSERT INTO vexa_com (dm, ddh, dz, cz, qqqq, addtime, spsx, wl, kddh, ww) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          updateOrder_(db, "UPDATE vexa_com SET dm=?1, dz=?2, cz=?3, qqqq=?4, addtime=?5, spsx=?6, wl=?7, kddh=?8, "
                           "ww=?9 WHERE ddh=?10 AND NOT (dm IS ?1 AND dz IS ?2 AND cz IS ?3 AND qqqq IS ?4 AND "
                           "addtime IS ?5 AND spsx IS ?6 AND wl IS ?7 AND kddh IS ?8 AND ww IS ?9)")
    {
    }

    std::size_t rowCount() const override { return table_.rowCount(); }

    RowWrite storeRow(std::size_t row) override
    {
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

    void keepCounts() override
    {
        keptCustomers_ = customers_;
        keptOrders_ = orders_;
    }

    void restoreCounts() override
    {
        customers_ = keptCustomers_;
        orders_ = keptOrders_;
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
    std::string value(Field field) const { return std::string(fieldValue(fields_[field])); }

    std::string blacklistValue() const { return value(Yn) == kBlacklistedMark ? "true" : "false"; }

    SqlValue amount() const
    {
        const auto number = amountOfField(value(Amount));
        return number ? SqlValue(*number) : SqlValue(nullptr);
    }

    RowWrite storeCustomer()
    {
        const std::string ww = value(Ww);
        const Lookup found = lookUp(findCustomer_, {ww});
        if (found == Lookup::Found) {
            if (updateCustomer_.run(
                    {value(Qq), value(Zfb), value(Tel), value(Xm), value(Wx), blacklistValue(), value(Bs), ww})) {
                ++customers_.updated;
                return RowWrite::Done;
            }
            ++customers_.updateFailed;
            return failureOf(db_);
        }
        if (found == Lookup::Missing && addCustomer_.run({value(Qq), ww, value(Zfb), value(Tel), value(Xm), value(Wx),
                                                          blacklistValue(), value(Bs)})) {
            ++customers_.added;
            return RowWrite::Done;
        }
        ++customers_.addFailed;
        return failureOf(db_);
    }

    RowWrite storeOrder()
    {
        const std::string ddh = value(Ddh);
        const Lookup found = lookUp(findOrder_, {ddh});
        const SqlParams details = {value(Dm),   value(Dz), value(Cz),   amount(), tradeTimeText(value(Addtime)),
                                   value(Spsx), value(Wl), value(Kddh), value(Ww)};
        if (found == Lookup::Found) {
            SqlParams params = details;
            params.push_back(ddh);
            if (updateOrder_.run(params)) {
                ++orders_.updated;
                return RowWrite::Done;
            }
            ++orders_.updateFailed;
            return failureOf(db_);
        }
        if (found == Lookup::Missing) {
            SqlParams params = {details[0], ddh};
            params.insert(params.end(), details.begin() + 1, details.end());
            if (addOrder_.run(params)) {
                ++orders_.added;
                return RowWrite::Done;
            }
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
    std::vector<std::string> fields_;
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
    const DatabaseFault fault = storeRows(state.database, host, rows, limits);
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
