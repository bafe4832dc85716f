/*
 * Gathers one buyer's customer rows and orders and writes them as a customer table. The buyer is
 * turned into customer ids and the ids into lines, and the whole text is built in memory before
 * the file is opened, so a failed read or an unknown buyer creates no file. Text stays UTF-8 until
 * a single conversion to GBK at the write.
 */
#include "export/BuyerDataExport.h"

#include "export/CustomerTableExport.h"
#include "export/CustomerTableFormat.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "state/RememberedFolder.h"
#include "store/Statement.h"
#include "store/disk/ReplacingFile.h"
#include "text/GbkCodec.h"

namespace kelvane {

namespace {

// Reads by position, so the column order in the SELECT of buyerLines must match these indexes.
TableOrder readOrder(const Statement &query)
{
    TableOrder order;
    order.dm = query.text(0);
    order.ddh = query.text(1);
    order.dz = query.text(2);
    order.cz = query.text(3);
    // A null amount stays unset, which keeps it apart from a stored 0.
    if (!query.isNull(4))
        order.amount = query.real(4);
    order.addtime = query.text(5);
    order.spsx = query.text(6);
    order.wl = query.text(7);
    order.kddh = query.text(8);
    return order;
}

// The lines of the file after its header; nothing when the database could not be read.
std::optional<std::string> buyerLines(CustomerDatabase &db, const std::vector<std::int64_t> &customerIds,
                                      std::size_t &customersFound)
{
    std::vector<CustomerRow> customers;
    if (!readCustomersById(db, customerIds, customers))
        return std::nullopt;
    customersFound = customers.size();
    // An empty account matches no order, so a customer without one does not collect the orders
    // that lack an account. Among orders with the same addtime the higher id comes first.
    Statement orders(db, "SELECT dm, ddh, dz, cz, qqqq, addtime, spsx, wl, kddh FROM vexa_com WHERE ww = ? AND "
                         "ww <> '' ORDER BY addtime DESC, id DESC");
    std::string text;
    std::size_t number = 0;
    for (const CustomerRow &customer : customers) {
        if (!orders.bind({customer.ww}))
            return std::nullopt;
        bool any = false;
        Statement::Step step = orders.step();
        for (; step == Statement::Step::Row; step = orders.step()) {
            const TableOrder order = readOrder(orders);
            // The number counts lines, not customers: a customer with three orders followed by one
            // with none gives 1, 2, 3 and 4.
            appendCustomerFields(text, customer, ++number);
            text += exportOrderFields(&order) + "\r\n";
            any = true;
        }
        // The loop ends on an error as well as after the last row; without this check an
        // incomplete list would be written as if it were whole.
        if (step != Statement::Step::Done)
            return std::nullopt;
        if (!any) {
            appendCustomerFields(text, customer, ++number);
            text += exportOrderFields(nullptr) + "\r\n";
        }
    }
    return text;
}

} // namespace

bool writeBuyerData(CustomerDatabase &db, Host &host, const Buyer &buyer, const std::filesystem::path &file)
{
    std::vector<std::int64_t> customerIds, orderIds;
    std::size_t found = 0;
    const auto lines =
        readBuyerIds(db, buyer, customerIds, orderIds) ? buyerLines(db, customerIds, found) : std::nullopt;
    if (!lines) {
        host.message("记录集没打开！", MessageStyle::Ok, "提示");
        return false;
    }
    if (found == 0) {
        host.notice(std::string("没有找到客户「") + buyer.name() + "」。");
        return false;
    }
    ReplacingFile out(file, NewFileAccess::Private);
    if (out.ok() && out.write(utf8ToGbk(std::string(kCustomerTableHeader) + "\r\n" + *lines)))
        out.commit();
    if (!out.failure().empty()) {
        host.message(kExportFailedMessage + out.failure() + "。", MessageStyle::Ok | MessageStyle::IconError,
                     kNoticeCaption);
        return false;
    }
    host.message(kTableExportDoneMessage, MessageStyle::Ok, kExportDoneCaption);
    return true;
}

std::string buyerDataFileName(const Buyer &buyer)
{
    // The prefix ends in an underscore, where the trimming below stops at the latest, so back()
    // never meets an empty string: the account ".." gives "客户资料_.csv".
    std::string name = "客户资料_";
    for (const char c : buyer.name()) {
        // The cast matters where char is signed: the bytes of a Chinese character would be
        // negative, count as below 0x20 and turn into underscores.
        const bool forbidden =
            static_cast<unsigned char>(c) < 0x20 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
        name += forbidden ? '_' : c;
    }
    // A name may not end in a dot or a space on Windows, nor be made of dots alone.
    while (name.back() == '.' || name.back() == ' ')
        name.pop_back();
    return name + ".csv";
}

bool runBuyerDataExport(AppState &state, Host &host, const Buyer &buyer)
{
    FileDialogRequest request;
    request.title = kExportCustomerDataItem;
    request.filter = "*.csv|*.csv";
    request.defaultExtension = ".csv";
    request.initialFolder = rememberedFolder(state.paths);
    request.initialName = buyerDataFileName(buyer);
    const auto chosen = host.saveFileDialog(request);
    if (!chosen || chosen->empty())
        return false;
    rememberFile(state.paths, *chosen);
    return writeBuyerData(state.database, host, buyer, *chosen);
}

} // namespace kelvane
