/*
 * Turns a listed customer into the buyer it stands for and looks up the row ids stored for that
 * buyer. buyerOf fills either the account or the customer id, and readBuyerIds chooses its queries
 * by whether the account is empty.
 */
#include "list/Buyer.h"

#include "store/Statement.h"

namespace kelvane {

namespace {

bool readIds(CustomerDatabase &db, const std::string &sql, const SqlParams &params, std::vector<std::int64_t> &ids)
{
    ids.clear();
    Statement query(db, sql);
    if (!query.bind(params))
        return false;
    Statement::Step step = query.step();
    for (; step == Statement::Step::Row; step = query.step())
        ids.push_back(query.integer(0));
    // A step that fails ends the loop too, with the ids read so far left in `ids`: they count only
    // when this gives true.
    return step == Statement::Step::Done;
}

} // namespace

std::string Buyer::name() const
{
    return account.empty() ? std::string("编号 ") + std::to_string(customerId) : account;
}

Buyer buyerOf(const CustomerRow &row)
{
    return row.ww.empty() ? Buyer{{}, row.id} : Buyer{row.ww, 0};
}

bool readBuyerIds(CustomerDatabase &db, const Buyer &buyer, std::vector<std::int64_t> &customerIds,
                  std::vector<std::int64_t> &orderIds)
{
    // A customer who has been given an account since the row was listed no longer matches here:
    // the result is true, with no ids.
    if (buyer.account.empty()) {
        orderIds.clear();
        return readIds(db, "SELECT id FROM main_vexa WHERE id = ? AND (ww IS NULL OR ww = '')", {buyer.customerId},
                       customerIds);
    }
    return readIds(db, "SELECT id FROM main_vexa WHERE ww = ? ORDER BY id", {buyer.account}, customerIds) &&
           readIds(db, "SELECT id FROM vexa_com WHERE ww = ? ORDER BY id", {buyer.account}, orderIds);
}

} // namespace kelvane
