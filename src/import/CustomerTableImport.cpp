#include "import/CustomerTableImport.h"

#include "export/CustomerTableFormat.h"
#include "import/CustomerTable.h"
#include "import/FailedCustomers.h"
#include "import/ImportFile.h"
#include "import/ReportLoader.h"
#include "import/RowWriter.h"
#include "import/RunImport.h"
#include "list/ListFill.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "store/ImportLock.h"
#include "store/Statement.h"
#include "text/ReportCells.h"

#include <charconv>
#include <span>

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

// The statements of one kind of record, customers or orders, and its counts. `find` (see storedState),
// `add` and `update` take the same values: the record's fields with its key last. `add` is "OR FAIL" for
// the reason the order report's inserts are (a one-row insert has nothing to take back).
struct RecordStatements {
    struct Sql {
        const char *find, *add, *update;
    };

    RecordStatements(CustomerDatabase &db, const Sql &sql)
        : find(db, sql.find), add(db, sql.add), update(db, sql.update)
    {
    }

    Statement find, add, update;
    TableImportCounts counts, kept;
};

constexpr RecordStatements::Sql kCustomerSql = {
    "SELECT max(CASE WHEN qq IS ?1 AND zfb IS ?2 AND tel IS ?3 AND xm IS ?4 AND wx IS ?5 AND yn IS ?6 AND bs IS ?7 "
    "THEN 0 ELSE 1 END) FROM main_vexa WHERE ww=?8",
    "INSERT OR FAIL INTO main_vexa (qq, zfb, tel, xm, wx, yn, bs, ww) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
    "UPDATE main_vexa SET qq=?1, zfb=?2, tel=?3, xm=?4, wx=?5, yn=?6, bs=?7 WHERE ww=?8 AND NOT (qq IS ?1 AND "
    "zfb IS ?2 AND tel IS ?3 AND xm IS ?4 AND wx IS ?5 AND yn IS ?6 AND bs IS ?7)",
};

constexpr RecordStatements::Sql kOrderSql = {
    "SELECT max(CASE WHEN dm IS ?1 AND dz IS ?2 AND cz IS ?3 AND qqqq IS ?4 AND addtime IS ?5 AND spsx IS ?6 AND "
    "wl IS ?7 AND kddh IS ?8 AND ww IS ?9 THEN 0 ELSE 1 END) FROM vexa_com WHERE ddh=?10",
    "INSERT OR FAIL INTO vexa_com (dm, dz, cz, qqqq, addtime, spsx, wl, kddh, ww, ddh) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
    "UPDATE vexa_com SET dm=?1, dz=?2, cz=?3, qqqq=?4, addtime=?5, spsx=?6, wl=?7, kddh=?8, ww=?9 WHERE ddh=?10 AND "
    "NOT (dm IS ?1 AND dz IS ?2 AND cz IS ?3 AND qqqq IS ?4 AND addtime IS ?5 AND spsx IS ?6 AND wl IS ?7 AND "
    "kddh IS ?8 AND ww IS ?9)",
};

// Rows are customers; every row counts its customer, and its order when it has one. A damaged line stores
// nothing and counts both as failed adds; its customer goes to the failure list, as do those whose statement
// failed. A stored row that already holds the line's values counts as updated without being written again: a
// file imported a second time then costs one look-up per record, not a rewrite of every page of both tables
// and their indexes. The look-up itself tells whether the record is stored and whether it differs.
class TableRows : public ImportRows {
public:
    TableRows(CustomerDatabase &db, Host &host, const CustomerTable &table)
        : db_(db), host_(host), table_(table), customers_(db, kCustomerSql), orders_(db, kOrderSql)
    {
    }

    std::size_t rowCount() const override { return table_.rowCount(); }

    RowWrite storeRow(std::size_t row) override
    {
        if (!readLine(table_.rowCount() - 1 - row)) {
            // Nothing of a damaged line is stored: its shifted fields would overwrite a good customer.
            failLine();
            showRunning();
            return RowWrite::Done;
        }
        const RowWrite customerWrite = storeCustomer();
        if (customerWrite != RowWrite::Done)
            failed_.push_back(customerOfLine());
        if (customerWrite == RowWrite::DatabaseFailed) {
            if (hasOrder())
                ++orders_.counts.addFailed;
            showRunning();
            return customerWrite;
        }
        const RowWrite orderWrite = hasOrder() ? storeOrder() : RowWrite::Done;
        showRunning();
        return customerWrite == RowWrite::Done ? orderWrite : customerWrite;
    }

    void keepCounts() override
    {
        customers_.kept = customers_.counts;
        orders_.kept = orders_.counts;
        keptFailures_ = failed_.size();
    }

    void restoreCounts() override
    {
        customers_.counts = customers_.kept;
        orders_.counts = orders_.kept;
        failed_.resize(keptFailures_);
    }

    // Rows never tried count as failed adds.
    void failRemaining(std::size_t row) override
    {
        for (; row < rowCount(); ++row) {
            readLine(rowCount() - 1 - row);
            failLine();
        }
        showRunning();
    }

    void beforeStoring() override { showRunning(); }
    std::vector<std::string> finalTexts() const override
    {
        return {formatTableImportText(kTableCustomerSubject, customers_.counts),
                formatTableImportText(kTableOrderSubject, orders_.counts)};
    }
    bool anyFailed() const override
    {
        return customers_.counts.addFailed + customers_.counts.updateFailed + orders_.counts.addFailed +
                   orders_.counts.updateFailed >
               0;
    }
    const std::vector<FailedCustomer> *failedCustomers() const override { return &failed_; }

    void showRunning()
    {
        host_.setStatusText(kTableCustomerStatusPart, formatTableImportText(kTableCustomerSubject, customers_.counts));
        host_.setStatusText(kTableOrderStatusPart, formatTableImportText(kTableOrderSubject, orders_.counts));
    }

private:
    // Reads a line of the file; false when it is damaged (more fields than the header, an amount that is
    // no number).
    bool readLine(std::size_t line)
    {
        const bool whole = table_.readRow(line, fields_);
        return readAmountField(value(Amount), amount_) && whole;
    }

    std::string_view value(Field field) const { return fieldValue(fields_[field]); }

    // Fields 10 to 18 hold an order when any of them has a value: an order whose number is empty is kept as
    // the order report import keeps it, under the empty number. A customer without orders has them all empty.
    bool hasOrder() const
    {
        for (int field = Dm; field <= Kddh; ++field) {
            if (!value(static_cast<Field>(field)).empty())
                return true;
        }
        return false;
    }

    FailedCustomer customerOfLine() const
    {
        return {std::string(value(Ww)), std::string(value(Zfb)), std::string(value(Tel)), std::string(value(Xm))};
    }

    // Counts the line read last as failed without storing anything of it, and lists its customer.
    void failLine()
    {
        ++customers_.counts.addFailed;
        if (hasOrder())
            ++orders_.counts.addFailed;
        failed_.push_back(customerOfLine());
    }

    std::string_view blacklistValue() const { return value(Yn) == kBlacklistedMark ? "true" : "false"; }

    SqlRef amount() const { return amount_ ? SqlRef(*amount_) : SqlRef(nullptr); }

    RowWrite storeCustomer()
    {
        const SqlRef values[] = {value(Qq), value(Zfb),       value(Tel), value(Xm),
                                 value(Wx), blacklistValue(), value(Bs),  value(Ww)};
        return storeRecord(customers_, values);
    }

    RowWrite storeOrder()
    {
        addtime_ = tradeTimeText(value(Addtime));
        const SqlRef values[] = {value(Dm),   value(Dz), value(Cz),   amount(),  addtime_,
                                 value(Spsx), value(Wl), value(Kddh), value(Ww), value(Ddh)};
        return storeRecord(orders_, values);
    }

    // Adds the record, or overwrites the stored ones with its key; `values` end with the key.
    RowWrite storeRecord(RecordStatements &record, std::span<const SqlRef> values)
    {
        TableImportCounts &counts = record.counts;
        switch (storedState(record.find, values)) {
        case Stored::Same:
            ++counts.updated;
            return RowWrite::Done;
        case Stored::Different: {
            const RowWrite updated = writeAlone(db_, [&] { return record.update.runRefs(values); });
            if (updated == RowWrite::Done) {
                ++counts.updated;
                return RowWrite::Done;
            }
            ++counts.updateFailed;
            return updated;
        }
        case Stored::Missing: {
            const RowWrite added = writeAlone(db_, [&] { return record.add.runRefs(values); });
            if (added == RowWrite::Done) {
                ++counts.added;
                return RowWrite::Done;
            }
            ++counts.addFailed;
            return added;
        }
        case Stored::Failed:
            break;
        }
        ++counts.addFailed;
        return failureOf(db_);
    }

    CustomerDatabase &db_;
    Host &host_;
    const CustomerTable &table_;
    RecordStatements customers_, orders_;
    std::vector<std::string> fields_;
    std::optional<double> amount_;
    std::string addtime_;
    std::vector<FailedCustomer> failed_;
    std::size_t keptFailures_ = 0;
};

// The table, or nothing after the message that says why not.
std::optional<CustomerTable> loadTable(Host &host, const std::filesystem::path &file)
{
    auto refuse = [&host](const std::string &message) -> std::optional<CustomerTable> {
        host.setStatusText(kStatusLeft, "");
        host.notice(message);
        return std::nullopt;
    };
    host.setStatusText(kStatusLeft, kReadingText);
    ImportText text = readImportTextAsUtf8(file, ImportKind::CustomerTable);
    if (text.fault != ReadFault::None)
        return refuse(unreadFileMessage(ImportKind::CustomerTable, text.fault));
    if (!text.hasMarker)
        return refuse(wrongFileMessage(ImportKind::CustomerTable, text));
    tellReplacedCharacters(host, text);
    CustomerTable table(std::move(text.utf8));
    if (!table.wellFormed())
        return refuse(kInvalidReportMessage);
    return table;
}

} // namespace

std::string formatTableImportText(const char *subject, const TableImportCounts &counts)
{
    // Built once per line of the file, twice: appends with to_chars, not a chain of temporary strings.
    std::string text;
    text.reserve(128);
    auto number = [&text](std::int32_t value) {
        char digits[16];
        text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    };
    text += "【";
    text += subject;
    text += "】添加成功：";
    number(counts.added);
    text += "个，失败：";
    number(counts.addFailed);
    text += "个。更新成功：";
    number(counts.updated);
    text += "个，失败：";
    number(counts.updateFailed);
    text += "个。";
    return text;
}

ImportOutcome importCustomerTable(AppState &state, Host &host, const std::filesystem::path &file,
                                  const BatchLimits &limits)
{
    const auto table = loadTable(host, file);
    if (!table)
        return {ImportOutcome::Result::Refused, {}, false};
    return storeImport(state, host, ImportKind::CustomerTable, file, limits,
                       [&] { return std::make_unique<TableRows>(state.database, host, *table); });
}

} // namespace kelvane
