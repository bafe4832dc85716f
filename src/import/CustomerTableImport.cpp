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

// A query's answer about a line's record: how it stands against the stored ones with its key, and whether
// a stored full value stays where the line has a masked one.
struct StoredAnswer {
    Stored state = Stored::Failed;
    bool keepsFullValue = false;
};

// Runs a query that gives one row whose first column is NULL when no record has the key, else 1 when
// any such record differs from the line and 0 when they all hold its values; its second column is 1 when
// a stored record keeps a full value of its own over a masked one of the line.
StoredAnswer storedState(Statement &query, std::span<const SqlRef> values)
{
    if (!query.bindRefs(values))
        return {};
    StoredAnswer answer;
    if (query.step() == Statement::Step::Row) {
        answer.state = query.isNull(0) ? Stored::Missing : query.integer(0) != 0 ? Stored::Different : Stored::Same;
        answer.keepsFullValue = query.integer(1) != 0;
    }
    query.reset();
    return answer;
}

// The statements of one kind of record, customers or orders, and its counts. `find` (see storedState),
// `add` and `update` take the same values: the record's fields with its key last. `add` is "OR FAIL" for
// the reason the order report's inserts are (a one-row insert has nothing to take back).
struct RecordStatements {
    struct Sql {
        std::string find, add, update;
    };

    RecordStatements(CustomerDatabase &db, const Sql &sql)
        : find(db, sql.find), add(db, sql.add), update(db, sql.update)
    {
    }

    Statement find, add, update;
    TableImportCounts counts, kept;
    // Records whose stored full values stayed over the line's masked ones, and that count when a batch began.
    std::int32_t fullKept = 0, fullKeptBefore = 0;
};

// A value hidden behind stars ("138****1234", "张*"), as the marketplace masks buyers' data in its reports.
std::string maskedSql(const std::string &value)
{
    return "(" + value + " LIKE '%*%' OR " + value + " LIKE '%\xEF\xBC\x8A%')";
}

// The stored value stays when the line's is masked and the stored one is full: a masked value never
// overwrites a real one.
std::string keepsStoredSql(const std::string &column, const std::string &value)
{
    std::string sql(1, '(');
    sql += maskedSql("CAST(" + value + " AS TEXT)");
    sql += " AND " + column + " <> '' AND NOT " + maskedSql(column) + ")";
    return sql;
}

// One column compared with, or set to, the line's value; `guarded` columns keep a full stored value over a
// masked one of the line.
struct TableColumn {
    const char *name;
    bool guarded;
};

std::string placeholder(int number)
{
    std::string text(1, '?');
    text += std::to_string(number);
    return text;
}

// The statements of a record whose columns take ?1 to ?N in order and whose key column takes ?N+1.
RecordStatements::Sql recordSql(const std::string &table, std::initializer_list<TableColumn> columns,
                                const std::string &key)
{
    std::string same, keeps, names, marks, set;
    int number = 0;
    for (const TableColumn &column : columns) {
        const std::string value = placeholder(++number);
        const std::string name = column.name;
        const std::string separator = number == 1 ? "" : ", ";
        const std::string equal = name + " IS " + value;
        same += number == 1 ? "" : " AND ";
        same += column.guarded ? std::string("(") + equal + " OR " + keepsStoredSql(name, value) + ")" : equal;
        if (column.guarded)
            keeps += (keeps.empty() ? "" : " OR ") + keepsStoredSql(name, value);
        names += separator + name;
        marks += separator + "?";
        set +=
            separator + name + "=" +
            (column.guarded ? "CASE WHEN " + keepsStoredSql(name, value) + " THEN " + name + " ELSE " + value + " END"
                            : value);
    }
    const std::string keyValue = placeholder(++number);
    return {"SELECT max(CASE WHEN " + same + " THEN 0 ELSE 1 END), max(CASE WHEN " + keeps +
                " THEN 1 ELSE 0 END) FROM " + table + " WHERE " + key + "=" + keyValue,
            "INSERT OR FAIL INTO " + table + " (" + names + ", " + key + ") VALUES (" + marks + ", ?)",
            "UPDATE " + table + " SET " + set + " WHERE " + key + "=" + keyValue + " AND NOT (" + same + ")"};
}

// The customer's Alipay account, phone and name, and an order's address, are what the marketplace masks.
const RecordStatements::Sql &customerSql()
{
    static const RecordStatements::Sql sql = recordSql(
        "main_vexa",
        {{"qq", false}, {"zfb", true}, {"tel", true}, {"xm", true}, {"wx", false}, {"yn", false}, {"bs", false}}, "ww");
    return sql;
}

const RecordStatements::Sql &orderSql()
{
    static const RecordStatements::Sql sql = recordSql("vexa_com",
                                                       {{"dm", false},
                                                        {"dz", true},
                                                        {"cz", false},
                                                        {"qqqq", false},
                                                        {"addtime", false},
                                                        {"spsx", false},
                                                        {"wl", false},
                                                        {"kddh", false},
                                                        {"ww", false}},
                                                       "ddh");
    return sql;
}

// Rows are customers; every row counts its customer, and its order when it has one. A damaged line stores
// nothing and counts both as failed adds; its customer goes to the failure list, as do those whose statement
// failed. A stored row that already holds the line's values counts as updated without being written again: a
// file imported a second time then costs one look-up per record, not a rewrite of every page of both tables
// and their indexes. The look-up itself tells whether the record is stored and whether it differs.
class TableRows : public ImportRows {
public:
    TableRows(CustomerDatabase &db, Host &host, const CustomerTable &table)
        : db_(db), host_(host), table_(table), customers_(db, customerSql()), orders_(db, orderSql())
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
        for (RecordStatements *record : {&customers_, &orders_}) {
            record->kept = record->counts;
            record->fullKeptBefore = record->fullKept;
        }
        keptFailures_ = failed_.size();
    }

    void restoreCounts() override
    {
        for (RecordStatements *record : {&customers_, &orders_}) {
            record->counts = record->kept;
            record->fullKept = record->fullKeptBefore;
        }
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
    std::vector<std::string> finalTexts() const override { return {customerText(), orderText()}; }
    bool anyFailed() const override
    {
        return customers_.counts.addFailed + customers_.counts.updateFailed + orders_.counts.addFailed +
                   orders_.counts.updateFailed >
               0;
    }
    const std::vector<FailedCustomer> *failedCustomers() const override { return &failed_; }

    std::string customerText() const
    {
        return formatTableImportText(kTableCustomerSubject, customers_.counts) +
               keptFullValuesText(kTableCustomerSubject, customers_.fullKept);
    }
    std::string orderText() const
    {
        return formatTableImportText(kTableOrderSubject, orders_.counts) +
               keptFullValuesText(kTableOrderSubject, orders_.fullKept);
    }

    void showRunning()
    {
        host_.setStatusText(kTableCustomerStatusPart, customerText());
        host_.setStatusText(kTableOrderStatusPart, orderText());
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
        const StoredAnswer stored = storedState(record.find, values);
        switch (stored.state) {
        case Stored::Same:
            ++counts.updated;
            record.fullKept += stored.keepsFullValue ? 1 : 0;
            return RowWrite::Done;
        case Stored::Different: {
            const RowWrite updated = writeAlone(db_, [&] { return record.update.runRefs(values); });
            if (updated == RowWrite::Done) {
                ++counts.updated;
                record.fullKept += stored.keepsFullValue ? 1 : 0;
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

std::string keptFullValuesText(const char *subject, std::int32_t records)
{
    if (records == 0)
        return {};
    if (std::string_view(subject) == kTableOrderSubject)
        return std::to_string(records) + "个订单的收货地址在文件中带*号，保留了原来完整的地址。";
    return std::to_string(records) + "个客户的手机、姓名或支付宝在文件中带*号，保留了原来完整的资料。";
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
