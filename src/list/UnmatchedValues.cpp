/*
 * Finds the lines of an advanced search that no listed customer answers, by striking matched texts
 * out of a set of open ones. The listed customers' own fields are compared first, page by page,
 * while their accounts are collected; only texts still open are then looked up among the orders.
 * What is left is given in the order of the pasted lines. A failed read gives an empty result,
 * which looks the same as no unmatched lines.
 */
#include "list/UnmatchedValues.h"

#include "list/CustomerRow.h"
#include "list/Deduplication.h"
#include "list/ListQuery.h"
#include "list/TemporaryValues.h"
#include "store/CustomerDatabase.h"
#include "store/Statement.h"

#include <algorithm>
#include <span>
#include <unordered_set>

namespace kelvane {

namespace {

constexpr const char *kValuesTable = "unmatched_search_values";
constexpr std::size_t kPageRows = 1000;

// The distinct values in the order of their first line.
std::vector<std::string> distinctInOrder(std::vector<std::string> values)
{
    // The set copies each text before it is moved on, so later repeats are still recognised.
    std::unordered_set<std::string> seen;
    std::vector<std::string> distinct;
    for (auto &value : values) {
        if (seen.insert(value).second)
            distinct.push_back(std::move(value));
    }
    return distinct;
}

// Takes out of `open` the shop names, order numbers and tracking numbers of the listed customers' orders.
bool removeOrderMatches(CustomerDatabase &db, DeduplicationMark &mark, const std::unordered_set<std::string> &accounts,
                        std::unordered_set<std::string> &open)
{
    // `open` is copied into the table first, so erasing from it while the rows are read does not
    // disturb the query.
    if (!storeTemporaryValues(db, mark, kValuesTable, std::vector<std::string>(open.begin(), open.end())))
        return false;
    const std::string values = std::string("(select v from ") + kValuesTable + ")";
    Statement orders(db, "SELECT dm, ddh, kddh, ww FROM vexa_com WHERE dm IN " + values + " OR ddh IN " + values +
                             " OR kddh IN " + values);
    if (!orders.ok())
        return false;
    Statement::Step step = orders.step();
    for (; step == Statement::Step::Row; step = orders.step()) {
        // An order may hold a searched text and still belong to no listed customer; its text then
        // stays open.
        if (!accounts.count(orders.text(3)))
            continue;
        // One order can answer several lines, for example by shop name and by tracking number.
        // Erasing a text that is not open does nothing.
        for (int column = 0; column < 3; ++column)
            open.erase(orders.text(column));
    }
    return step == Statement::Step::Done;
}

} // namespace

std::vector<std::string> unmatchedSearchValues(CustomerDatabase &db, DeduplicationMark &mark, std::string_view text,
                                               const std::vector<std::int64_t> &listed)
{
    const std::vector<std::string> values = distinctInOrder(advancedSearchValues(text));
    // `values` keeps the order and `open` the state: a text stays in the set until something
    // matches it.
    std::unordered_set<std::string> open(values.begin(), values.end());
    std::unordered_set<std::string> accounts;
    // A listed customer's own fields answer most lines without another query.
    std::vector<CustomerRow> rows;
    // With 2500 listed customers the pages hold 1000, 1000 and 500 ids.
    for (std::size_t first = 0; first < listed.size(); first += kPageRows) {
        const std::size_t count = std::min(kPageRows, listed.size() - first);
        if (!readCustomersById(db, std::span(listed.data() + first, count), rows))
            return {};
        for (const CustomerRow &row : rows) {
            for (const std::string *field : {&row.qq, &row.ww, &row.wx, &row.zfb, &row.tel, &row.xm})
                open.erase(*field);
            // Needed for every listed customer, even one whose fields matched, because
            // removeOrderMatches accepts only orders of these accounts.
            accounts.insert(row.ww);
        }
    }
    if (!open.empty() && !removeOrderMatches(db, mark, accounts, open))
        return {};
    std::vector<std::string> unmatched;
    for (const std::string &value : values) {
        if (open.count(value))
            unmatched.push_back(value);
    }
    return unmatched;
}

std::string unmatchedStatusText(std::size_t count)
{
    return "有 " + std::to_string(count) + " 行没有找到客户";
}

} // namespace kelvane
