#include "list/LinkedAccounts.h"

#include "store/CustomerDatabase.h"
#include "store/Statement.h"

#include <algorithm>

namespace kelvane {

namespace {

// The customers with a key of `kind`, by key and id, among them every customer that shares its key. The file
// reads the key's index from end to end, which is a fraction of the work of grouping it there, and leaves the
// customers whose key nobody shares to the reader; the server, where every row would travel, keeps only those
// that share it.
std::string keyedCustomersSql(CustomerDatabase &db, LinkKind kind)
{
    const std::string key = linkedKeySql(kind);
    if (!db.has(Capability::StatementsTravel))
        return "SELECT " + key + ", id FROM main_vexa WHERE " + key + " IS NOT NULL ORDER BY 1, 2";
    return "SELECT linked_key, id FROM (SELECT " + key + " AS linked_key, id, count(*) OVER (PARTITION BY " + key +
           ") AS sharing FROM main_vexa WHERE " + key + " IS NOT NULL) AS keyed WHERE sharing > 1 ORDER BY 1, 2";
}

} // namespace

bool readLinkedGroups(CustomerDatabase &db, LinkKind kind, const std::function<void(const LinkedGroup &)> &group)
{
    Statement query(db, keyedCustomersSql(db, kind));
    if (!query.ok())
        return false;
    LinkedGroup current{kind, {}, {}};
    auto close = [&] {
        if (current.ids.size() >= 2)
            group(current);
        current.ids.clear();
    };
    Statement::Step step = query.step();
    for (; step == Statement::Step::Row; step = query.step()) {
        const std::string_view key = query.textView(0);
        if (current.ids.empty() || key != current.key) {
            close();
            current.key.assign(key);
        }
        current.ids.push_back(query.integer(1));
    }
    close();
    return step == Statement::Step::Done;
}

bool readLinkedCustomers(CustomerDatabase &db, std::vector<std::int64_t> &ids, std::size_t firstCount,
                         const std::function<void(const std::vector<std::int64_t> &)> &first)
{
    ids.clear();
    bool firstGiven = !first;
    auto add = [&](std::int64_t id) {
        ids.push_back(id);
        if (!firstGiven && ids.size() == firstCount) {
            first(ids);
            firstGiven = true;
        }
    };
    if (!readLinkedGroups(db, LinkKind::Phone, [&](const LinkedGroup &group) {
            for (const std::int64_t id : group.ids)
                add(id);
        }))
        return false;
    std::vector<std::int64_t> byPhone = ids;
    std::sort(byPhone.begin(), byPhone.end());
    if (!readLinkedGroups(db, LinkKind::Alipay, [&](const LinkedGroup &group) {
            for (const std::int64_t id : group.ids) {
                if (!std::binary_search(byPhone.begin(), byPhone.end(), id))
                    add(id);
            }
        }))
        return false;
    if (!firstGiven)
        first(ids);
    return true;
}

std::optional<std::vector<LinkedAccount>> accountsLinkedTo(CustomerDatabase &db, std::int64_t id)
{
    std::vector<LinkedAccount> accounts;
    std::vector<std::int64_t> byPhone; // in the order of their ids, as the query gives them
    for (const LinkKind kind : kLinkKinds) {
        // The customer's key is computed once; the others are found through the key's index.
        Statement query(db, "SELECT o.id, o.ww, o.yn, " + linkedKeySql(kind, "o") +
                                " FROM main_vexa c JOIN main_vexa o ON " + linkedKeySql(kind, "o") + " = " +
                                linkedKeySql(kind, "c") + " WHERE c.id = ? AND o.id <> c.id ORDER BY o.id");
        if (!query.ok() || !query.bind({id}))
            return std::nullopt;
        Statement::Step step = query.step();
        for (; step == Statement::Step::Row; step = query.step()) {
            const std::int64_t other = query.integer(0);
            if (kind == LinkKind::Phone)
                byPhone.push_back(other);
            else if (std::binary_search(byPhone.begin(), byPhone.end(), other))
                continue;
            accounts.push_back({other, query.text(1), query.text(2) == "true", kind, query.text(3)});
        }
        if (step != Statement::Step::Done)
            return std::nullopt;
    }
    return accounts;
}

} // namespace kelvane
