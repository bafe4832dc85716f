/*
 * Erases one buyer for good. eraseCustomer checks the delete right, collects the buyer's customer
 * and order ids, asks, and hands over to eraseRows, which clears the undo copies, the orders and
 * the customers in one transaction. Questions and messages come before that transaction opens or
 * after it has ended, so it is never held while the user reads.
 */
#include "customers/BuyerErasure.h"

#include "state/AppState.h"
#include "state/Host.h"
#include "store/CustomerDatabase.h"
#include "store/Statement.h"
#include "store/TablePrivileges.h"
#include "store/UndoLog.h"

#include <optional>

namespace kelvane {

namespace {

std::string quoted(const Buyer &buyer)
{
    return std::string("「") + buyer.name() + "」";
}

struct Erased {
    std::size_t customers = 0, orders = 0;
    // Copies removed from the undo records; they can exist when the buyer's own rows are already
    // gone, so any() counts them too.
    std::int64_t undoCopies = 0;

    bool any() const { return customers + orders > 0 || undoCopies > 0; }
};

// Runs one delete of the buyer's rows and gives how many it deleted; nothing when it failed.
std::optional<std::size_t> deleteRows(CustomerDatabase &db, const std::string &sql, const SqlParams &params)
{
    if (!db.execute(sql, params))
        return std::nullopt;
    return static_cast<std::size_t>(db.changes());
}

// Deletes the buyer's rows and their copies in the undo records; nothing when the database refused.
std::optional<Erased> eraseRows(CustomerDatabase &db, const Buyer &buyer, BuyerRows &rows, DatabaseFault &fault)
{
    // No undo record is passed (nullptr): recording this delete would store the very data that is
    // to go.
    Transaction transaction(db, nullptr, Transaction::Start::Immediate);
    if (!transaction.active()) {
        fault = transaction.fault();
        return std::nullopt;
    }
    const auto copies = eraseBuyerFromUndoRecords(db, rows);
    std::optional<std::size_t> orders = 0, customers;
    // A buyer without an account is deleted by id alone. Matching on the empty account would hit
    // other customers that have none, and orders stay at 0.
    if (copies && buyer.account.empty()) {
        customers =
            deleteRows(db, "DELETE FROM main_vexa WHERE id = ? AND (ww IS NULL OR ww = '')", {buyer.customerId});
    } else if (copies) {
        orders = deleteRows(db, "DELETE FROM vexa_com WHERE ww = ?", {buyer.account});
        if (orders)
            customers = deleteRows(db, "DELETE FROM main_vexa WHERE ww = ?", {buyer.account});
    }
    // `customers` is set only when each step before it worked, so this one test covers a failure
    // of any of the three.
    if (!customers) {
        fault = faultOrOther(db.fault());
        return std::nullopt;
    }
    if (!transaction.commit()) {
        fault = transaction.fault();
        return std::nullopt;
    }
    // The counts come from the deletes themselves, so they can differ from those the question
    // showed.
    return Erased{*customers, *orders, *copies};
}

std::string erasedText(const Buyer &buyer, const Erased &erased)
{
    std::string text = "已彻底删除客户" + quoted(buyer);
    if (erased.customers == 0)
        text = "客户表中已没有客户" + quoted(buyer) + "，已删除";
    else
        text += "和他的 " + std::to_string(erased.orders) + " 笔订单";
    if (erased.undoCopies > 0)
        text += (erased.customers == 0 ? "" : "，以及") + std::string("撤销记录中保存的他的 ") +
                std::to_string(erased.undoCopies) + " 处资料";
    return text + "。";
}

} // namespace

std::string eraseQuestionText(const Buyer &buyer, std::size_t customers, std::size_t orders)
{
    // With no customer stored any more the question speaks only of undo copies and leaves out the
    // order count.
    const std::string what =
        customers > 0 ? "将删除该客户和他的 " + std::to_string(orders) + " 笔订单，以及撤销记录中保存的他的资料。"
                      : "客户表中已没有这个客户，将删除撤销记录中可能保存的他的资料。";
    return "确定要彻底删除客户" + quoted(buyer) + "吗？\r\n\r\n" + what +
           "\r\n删除后不能撤销，也不能用“撤销”找回。\r\n\r\n之前做的数据库备份中仍然保留着该客户的资料，需要时"
           "请另行处理。";
}

bool eraseCustomer(AppState &state, Host &host, const Buyer &buyer)
{
    CustomerDatabase &db = state.database;
    if (!tablePrivileges(db).remove) {
        host.notice(kNoDeleteRightText);
        return false;
    }
    BuyerRows rows{buyer.account, {}, {}};
    // Read before the question: the ids give its two counts and later tell eraseRows whose undo
    // copies to remove.
    if (!readBuyerIds(db, buyer, rows.customerIds, rows.orderIds)) {
        host.message("记录集没打开！", MessageStyle::Ok, "提示");
        return false;
    }
    if (!host.confirmDestructive(eraseQuestionText(buyer, rows.customerIds.size(), rows.orderIds.size())))
        return false;
    DatabaseFault fault = DatabaseFault::None;
    const auto erased = eraseRows(db, buyer, rows, fault);
    if (!erased) {
        host.notice(faultMessage(fault) + "\r\n客户" + quoted(buyer) + "的资料没有任何改动。");
        return false;
    }
    // The transaction was committed but matched nothing, so the list needs no refill.
    if (!erased->any()) {
        host.notice("没有找到客户" + quoted(buyer) + "的任何资料。");
        return false;
    }
    host.notice(erasedText(buyer, *erased));
    host.requestListFill();
    return true;
}

} // namespace kelvane
