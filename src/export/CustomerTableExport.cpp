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

namespace kelvane {

namespace {

constexpr std::size_t kWriteChunk = std::size_t{1} << 20;
constexpr std::size_t kProgressStep = 1024;

class NewestOrders {
public:
    explicit NewestOrders(CustomerDatabase &db)
        : query_(db, "SELECT dm, ddh, dz, cz, qqqq, addtime, spsx, wl, kddh FROM vexa_com WHERE ww=? "
                     "ORDER BY addtime DESC, id DESC LIMIT 1")
    {
    }

    bool ok() const { return query_.ok(); }

    // False when the query failed.
    bool find(const std::string &ww, std::optional<TableOrder> &order)
    {
        order.reset();
        if (!query_.bind({ww}))
            return false;
        const Statement::Step step = query_.step();
        if (step == Statement::Step::Row) {
            TableOrder &found = order.emplace();
            found.dm = query_.text(0);
            found.ddh = query_.text(1);
            found.dz = query_.text(2);
            found.cz = query_.text(3);
            if (!query_.isNull(4))
                found.amount = query_.real(4);
            found.addtime = query_.text(5);
            found.spsx = query_.text(6);
            found.wl = query_.text(7);
            found.kddh = query_.text(8);
        }
        query_.reset();
        return step != Statement::Step::Error;
    }

private:
    Statement query_;
};

void addField(std::string &line, std::string_view value)
{
    line += ',';
    line += tableField(value);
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

// The reason of a failed export, or nothing when the file was written.
std::string writeLines(CustomerDatabase &db, Host &host, const std::vector<CustomerRow> &customers,
                       const std::filesystem::path &file)
{
    ReplacingFile out(file);
    if (!out.ok())
        return out.failure();
    NewestOrders orders(db);
    if (!orders.ok())
        return "数据库读取失败";
    ProgressReport progress(host, customers.size());
    std::string text = std::string(kCustomerTableHeader) + "\r\n";
    std::optional<TableOrder> order;
    for (std::size_t i = 0; i < customers.size(); ++i) {
        if (!orders.find(customers[i].ww, order))
            return "数据库读取失败";
        text += buildExportLine(customers[i], order ? &*order : nullptr, i + 1);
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

std::string buildExportLine(const CustomerRow &customer, const TableOrder *order, std::size_t number)
{
    std::string line = std::to_string(number);
    for (const std::string *value :
         {&customer.qq, &customer.ww, &customer.zfb, &customer.tel, &customer.xm, &customer.wx})
        addField(line, *value);
    line += ',';
    line += customer.blacklisted() ? kBlacklistedMark : kNotBlacklistedMark;
    addField(line, customer.bs);
    if (order) {
        for (const std::string *value : {&order->dm, &order->ddh, &order->dz, &order->cz})
            addField(line, *value);
        line += ',';
        line += amountText(order->amount);
        for (const std::string *value : {&order->addtime, &order->spsx, &order->wl, &order->kddh})
            addField(line, *value);
    } else {
        line.append(kCustomerTableColumns - 9, ',');
    }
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
                        const std::filesystem::path &file)
{
    const std::string failure = writeLines(db, host, customers, file);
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
