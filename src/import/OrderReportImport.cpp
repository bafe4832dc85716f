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
#include "store/ImportLock.h"
#include "store/Statement.h"
#include "text/CityFromAddress.h"
#include "text/ReportCells.h"
#include "text/TextTrim.h"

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

class OrderRows : public RowStore {
public:
    OrderRows(CustomerDatabase &db, Host &host, const ReportTable &table)
        : db_(db), host_(host), table_(table), columns_(table),
          findCustomer_(db, "SELECT 1 FROM main_vexa WHERE ww=? LIMIT 1"),
          addCustomer_(db, "INSERT INTO main_vexa (ww, zfb, tel, xm) VALUES (?, ?, ?, ?)"),
          findOrder_(db, "SELECT 1 FROM vexa_com WHERE ddh=? LIMIT 1"),
          addOrder_(db, "INSERT INTO vexa_com (dm, ddh, dz, cz, qqqq, addtime, wl, kddh, ww) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
    {
    }

    std::size_t rowCount() const override { return table_.rowCount(); }

    RowWrite storeRow(std::size_t row) override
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

    void keepCounts() override
    {
        keptCustomers_ = customers_;
        keptOrders_ = orders_;
        keptFailures_ = failed_.size();
    }

    void restoreCounts() override
    {
        customers_ = keptCustomers_;
        orders_ = keptOrders_;
        failed_.resize(keptFailures_);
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

private:
    std::string cell(int column) const { return std::string(trimView(ReportTable::cell(cells_, column))); }

    CustomerFields customerOfRow() const
    {
        return {cell(columns_.account), cell(columns_.alipay), cell(columns_.phone), cell(columns_.name)};
    }

    RowWrite storeCustomer(const CustomerFields &customer)
    {
        const Lookup found = lookUp(findCustomer_, {customer.account});
        if (found == Lookup::Found) {
            ++customers_.third;
            return RowWrite::Done;
        }
        if (found == Lookup::Missing &&
            addCustomer_.runRefs({customer.account, customer.alipay, customer.phone, customer.name})) {
            ++customers_.stored;
            return RowWrite::Done;
        }
        ++customers_.failed;
        failed_.push_back(customer);
        return failureOf(db_);
    }

    RowWrite storeOrder(const std::string &account)
    {
        const std::string orderNumber = cell(columns_.orderNumber);
        const Lookup found = lookUp(findOrder_, {orderNumber});
        if (found == Lookup::Found) {
            ++orders_.third;
            return RowWrite::Done;
        }
        if (found == Lookup::Missing && addOrder_.run(orderValues(orderNumber, account))) {
            ++orders_.stored;
            return RowWrite::Done;
        }
        ++orders_.failed;
        return failureOf(db_);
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
    std::vector<std::string> cells_;
    ImportCounts customers_, orders_, keptCustomers_, keptOrders_;
    std::vector<CustomerFields> failed_;
    std::size_t keptFailures_ = 0;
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
    const std::int64_t firstNewOrder = nextOrderId(state.database);
    OrderRows rows(state.database, host, *table);
    const DatabaseFault fault = storeRows(state.database, host, rows, limits, *record);
    running.release();
    shared.release();
    outcome.blacklisted = findBlacklistedOrders(state.database, firstNewOrder);

    outcome.result = ImportOutcome::Result::Finished;
    outcome.finalTexts = {FormatImportResult(kCustomerSubject, rows.customers(), true),
                          FormatImportResult(kOrderSubject, rows.orders(), true)};
    outcome.anyFailed = rows.customers().failed > 0 || rows.orders().failed > 0;
    host.setStatusText(kCustomerStatusPart, outcome.finalTexts[0]);
    host.setStatusText(kOrderStatusPart, outcome.finalTexts[1]);
    reportDatabaseFault(host, fault, outcome);
    if (!writeFailedCustomers(host, state.paths.programFolder, rows.failedCustomers()))
        outcome.anyFailed = true;
    requestRefillKeepingStatus(state, host);
    return outcome;
}

} // namespace kelvane
