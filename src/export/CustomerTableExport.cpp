#include "export/CustomerTableExport.h"

#include "export/CustomerTableFormat.h"
#include "export/ReplacingFile.h"
#include "import/ImportFile.h"
#include "store/AppState.h"
#include "store/FileIo.h"
#include "store/GbkCodec.h"
#include "store/Host.h"
#include "store/IniFile.h"
#include "store/Statement.h"

#include <memory>
#include <unordered_map>

namespace kelvane {

namespace {

constexpr std::size_t kWriteChunk = std::size_t{1} << 20;
constexpr std::size_t kProgressStep = 1024;
constexpr const char *kDatabaseReadFailure = "数据库读取失败";

constexpr const char *kOrderColumns = "dm, ddh, dz, cz, qqqq, addtime, spsx, wl, kddh";

TableOrder readOrder(const Statement &query, int first)
{
    TableOrder order;
    order.dm = query.text(first);
    order.ddh = query.text(first + 1);
    order.dz = query.text(first + 2);
    order.cz = query.text(first + 3);
    if (!query.isNull(first + 4))
        order.amount = query.real(first + 4);
    order.addtime = query.text(first + 5);
    order.spsx = query.text(first + 6);
    order.wl = query.text(first + 7);
    order.kddh = query.text(first + 8);
    return order;
}

// Columns 10 to 18 of a customer's line, from its newest order: the orders whose ww equals the customer's,
// by addtime descending, then by id descending.
class NewestOrders {
public:
    virtual ~NewestOrders() = default;
    // False when the database could not be read.
    virtual bool orderFields(const std::string &ww, std::string &fields) = 0;
};

// One query per customer: quick for the few customers of a search.
class NewestOrderLookup : public NewestOrders {
public:
    explicit NewestOrderLookup(CustomerDatabase &db)
        : query_(db, std::string("SELECT ") + kOrderColumns +
                         " FROM vexa_com WHERE ww=? ORDER BY addtime DESC, id DESC LIMIT 1")
    {
    }

    bool orderFields(const std::string &ww, std::string &fields) override
    {
        if (!query_.bind({ww}))
            return false;
        const Statement::Step step = query_.step();
        if (step == Statement::Step::Row) {
            const TableOrder order = readOrder(query_, 0);
            fields = exportOrderFields(&order);
        } else {
            fields = exportOrderFields(nullptr);
        }
        query_.reset();
        return step != Statement::Step::Error;
    }

private:
    Statement query_;
};

// Where an order's addtime stands in SQLite's order of values: NULL, then numbers, then texts, then blobs.
struct TradeTimeKey {
    int rank = -1; // -1: no order seen
    double number = 0;
    std::string text;
    std::int64_t id = 0;

    bool isBefore(const TradeTimeKey &other) const
    {
        if (rank != other.rank)
            return rank < other.rank;
        if (rank == 1 && number != other.number)
            return number < other.number;
        if (rank >= 2 && text != other.text)
            return text < other.text; // BINARY collation: byte order
        return id < other.id;
    }
};

// One pass over all orders in the order of the file: for many customers a read of every order page once
// is far cheaper than a look-up per customer, which reads the pages of every customer's orders apart.
class NewestOrderScan : public NewestOrders {
public:
    NewestOrderScan(CustomerDatabase &db, const std::vector<CustomerRow> &customers)
    {
        newest_.reserve(customers.size());
        for (const CustomerRow &customer : customers)
            newest_.try_emplace(customer.ww);
        ok_ = scan(db);
    }

    bool orderFields(const std::string &ww, std::string &fields) override
    {
        const auto found = newest_.find(ww);
        fields =
            found == newest_.end() || found->second.key.rank < 0 ? exportOrderFields(nullptr) : found->second.fields;
        return ok_;
    }

private:
    struct Newest {
        TradeTimeKey key;
        std::string fields;
    };

    bool scan(CustomerDatabase &db)
    {
        Statement query(db, std::string("SELECT ww IS NULL, ww, id, typeof(addtime), addtime, ") + kOrderColumns +
                                " FROM vexa_com");
        if (!query.ok())
            return false;
        Statement::Step step = query.step();
        std::string ww;
        TradeTimeKey key;
        for (; step == Statement::Step::Row; step = query.step()) {
            if (query.integer(0) != 0)
                continue; // an order without an account belongs to nobody
            ww = query.text(1);
            const auto found = newest_.find(ww);
            if (found == newest_.end())
                continue;
            readKey(query, key);
            if (found->second.key.rank >= 0 && !found->second.key.isBefore(key))
                continue;
            found->second.key = key;
            const TableOrder order = readOrder(query, 5);
            found->second.fields = exportOrderFields(&order);
        }
        return step == Statement::Step::Done;
    }

    static void readKey(const Statement &query, TradeTimeKey &key)
    {
        const std::string type = query.text(3);
        key.id = query.integer(2);
        key.rank = type == "null" ? 0 : type == "integer" || type == "real" ? 1 : type == "text" ? 2 : 3;
        key.number = key.rank == 1 ? query.real(4) : 0;
        key.text = key.rank >= 2 ? query.text(4) : std::string();
    }

    std::unordered_map<std::string, Newest> newest_;
    bool ok_ = false;
};

void addField(std::string &line, std::string_view value)
{
    line += ',';
    line += tableField(value);
}

// Columns 1 to 9.
void appendCustomerFields(std::string &line, const CustomerRow &customer, std::size_t number)
{
    line += std::to_string(number);
    for (const std::string *value :
         {&customer.qq, &customer.ww, &customer.zfb, &customer.tel, &customer.xm, &customer.wx})
        addField(line, *value);
    line += ',';
    line += customer.blacklisted() ? kBlacklistedMark : kNotBlacklistedMark;
    addField(line, customer.bs);
}

class ProgressReport {
public:
    ProgressReport(Host &host, std::size_t total) : host_(host), total_(static_cast<std::int64_t>(total)) {}
    ~ProgressReport() { host_.setProgress(0, 0); }
    ProgressReport(const ProgressReport &) = delete;
    ProgressReport &operator=(const ProgressReport &) = delete;

    void done(std::size_t rows)
    {
        if (rows % kProgressStep == 0)
            host_.setProgress(static_cast<std::int64_t>(rows), total_);
    }

private:
    Host &host_;
    std::int64_t total_;
};

std::unique_ptr<NewestOrders> newestOrders(CustomerDatabase &db, const std::vector<CustomerRow> &customers,
                                           std::size_t scanFrom)
{
    if (customers.size() >= scanFrom)
        return std::make_unique<NewestOrderScan>(db, customers);
    return std::make_unique<NewestOrderLookup>(db);
}

// The reason of a failed export, or nothing when the file was written.
std::string writeLines(CustomerDatabase &db, Host &host, const std::vector<CustomerRow> &customers,
                       const std::filesystem::path &file, std::size_t scanFrom)
{
    ReplacingFile out(file);
    if (!out.ok())
        return out.failure();
    ProgressReport progress(host, customers.size());
    const auto orders = newestOrders(db, customers, scanFrom);
    std::string text = std::string(kCustomerTableHeader) + "\r\n";
    std::string orderFields;
    for (std::size_t i = 0; i < customers.size(); ++i) {
        if (!orders->orderFields(customers[i].ww, orderFields))
            return kDatabaseReadFailure;
        appendCustomerFields(text, customers[i], i + 1);
        text += orderFields;
        text += "\r\n";
        if (text.size() >= kWriteChunk) {
            if (!out.write(utf8ToGbk(text)))
                return out.failure();
            text.clear();
        }
        progress.done(i + 1);
    }
    out.write(utf8ToGbk(text));
    out.commit();
    return out.failure();
}

} // namespace

std::string exportOrderFields(const TableOrder *order)
{
    if (!order)
        return std::string(kCustomerTableColumns - 9, ',');
    std::string fields;
    for (const std::string *value : {&order->dm, &order->ddh, &order->dz, &order->cz})
        addField(fields, *value);
    fields += ',';
    fields += amountText(order->amount);
    for (const std::string *value : {&order->addtime, &order->spsx, &order->wl, &order->kddh})
        addField(fields, *value);
    return fields;
}

std::string buildExportLine(const CustomerRow &customer, const TableOrder *order, std::size_t number)
{
    std::string line;
    appendCustomerFields(line, customer, number);
    line += exportOrderFields(order);
    line += "\r\n";
    return line;
}

std::optional<std::filesystem::path> chooseExportFile(const AppPaths &paths, Host &host)
{
    FileDialogRequest request;
    request.title = kExportDialogTitle;
    request.filter = "*.csv|*.csv";
    request.defaultExtension = ".csv";
    request.initialFolder = rememberedFolder(paths);
    auto chosen = host.saveFileDialog(request);
    if (!chosen || chosen->empty())
        return std::nullopt;
    IniFile::write(paths.settingsFile(), kSettingsSection, kLastImportKey, FileIo::pathToUtf8(*chosen));
    return chosen;
}

bool writeCustomerTable(CustomerDatabase &db, Host &host, const std::vector<CustomerRow> &customers,
                        const std::filesystem::path &file, std::size_t scanFrom)
{
    const std::string failure = writeLines(db, host, customers, file, scanFrom);
    if (!failure.empty()) {
        host.message(kExportFailedMessage + failure + "。", MessageStyle::Ok | MessageStyle::IconError, kNoticeCaption);
        return false;
    }
    host.message(kExportDoneMessage, MessageStyle::Ok, kExportDoneCaption);
    return true;
}

CurrentTableExport exportCurrentTable(AppState &state, Host &host, const std::filesystem::path &file)
{
    {
        std::lock_guard guard(state.sharedMutex);
        state.listQuery.exportPending = true;
    }
    CurrentTableExport result;
    result.fill = ListFill(state, host);
    if (!result.fill.ok)
        return result; // "记录集没打开！" has been shown
    // Written from this fill's rows even if a fill of another thread took the request over: they are the
    // rows of the same query.
    result.written = writeCustomerTable(state.database, host, result.fill.rows, file);
    return result;
}

CurrentTableExport runCurrentTableExport(AppState &state, Host &host)
{
    const auto file = chooseExportFile(state.paths, host);
    if (!file)
        return {};
    return exportCurrentTable(state, host, *file);
}

bool runSelectedExport(AppState &state, Host &host, const std::vector<CustomerRow> &selected)
{
    if (selected.empty()) {
        host.notice(kNoSelectionMessage);
        return false;
    }
    const auto file = chooseExportFile(state.paths, host);
    if (!file)
        return false;
    return writeCustomerTable(state.database, host, selected, *file);
}

} // namespace kelvane
