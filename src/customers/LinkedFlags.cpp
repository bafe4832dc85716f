/*
 * Works out which unselected accounts should change their blacklist flag along with the selected
 * customers they are linked to. A small selection is looked up customer by customer, a large one
 * by a pass over the register's linked groups; both only collect wanted flags in a Targets.
 * Targets::changes then merges them and compares them with the stored flags, so accounts that
 * already match drop out. Nothing is written to the database here, and a failed read on either
 * path ends in an empty optional.
 */
#include "customers/LinkedFlags.h"

#include "list/CustomerRow.h"
#include "list/LinkedAccounts.h"

#include <algorithm>
#include <span>

namespace kelvane {

namespace {

// Ids go to the database in slices of at most this many: 2500 ids make reads of 1000, 1000 and
// 500.
constexpr std::size_t kPageRows = 1000;

// The flags of the customers, by id, as they are stored now.
std::optional<std::vector<std::pair<std::int64_t, bool>>> storedFlags(CustomerDatabase &db,
                                                                      const std::vector<std::int64_t> &ids)
{
    std::vector<std::pair<std::int64_t, bool>> flags;
    std::vector<CustomerRow> page;
    for (std::size_t first = 0; first < ids.size(); first += kPageRows) {
        const std::size_t count = std::min(kPageRows, ids.size() - first);
        if (!readCustomersById(db, std::span(ids.data() + first, count), page))
            return std::nullopt;
        for (const CustomerRow &row : page)
            flags.emplace_back(row.id, row.blacklisted());
    }
    // Sorted by id because the callers search the result by binary search. An id whose row was not
    // read is simply absent, so they must check that the entry found is the one they asked for.
    std::sort(flags.begin(), flags.end());
    return flags;
}

// What each linked account is to have: the flag of a selected customer it is linked to once flipped,
// blacklisted over cleared.
class Targets {
public:
    void add(std::int64_t id, bool blacklisted) { wanted_.emplace_back(id, blacklisted); }

    // The accounts whose stored flag differs from what they are to have.
    std::optional<std::vector<FlagChange>> changes(CustomerDatabase &db)
    {
        // Brings the entries of one account together, whichever customers or groups they came
        // from, so that comparing with the last merged one is enough. For example (5, false), (5,
        // true), (8, false) merge into 5 blacklisted and 8 cleared.
        std::sort(wanted_.begin(), wanted_.end());
        std::vector<FlagChange> merged;
        for (const auto &[id, blacklisted] : wanted_) {
            if (!merged.empty() && merged.back().id == id)
                merged.back().blacklisted = merged.back().blacklisted || blacklisted;
            else
                merged.push_back({id, blacklisted});
        }
        std::vector<std::int64_t> ids;
        for (const FlagChange &change : merged)
            ids.push_back(change.id);
        const auto stored = storedFlags(db, ids);
        if (!stored)
            return std::nullopt;
        std::vector<FlagChange> changes;
        for (const FlagChange &change : merged) {
            // false sorts before true, so searching for (id, false) lands on the id's entry
            // whichever flag it holds: with (7, true) stored, the search for (7, false) stops
            // there.
            const auto found = std::lower_bound(stored->begin(), stored->end(), std::pair(change.id, false));
            // One deleted meanwhile has nothing to change.
            if (found != stored->end() && found->first == change.id && found->second != change.blacklisted)
                changes.push_back(change);
        }
        return changes;
    }

private:
    std::vector<std::pair<std::int64_t, bool>> wanted_;
};

// A few customers: each one's links, two look-ups of the keys' indexes.
bool addEachCustomersLinks(CustomerDatabase &db, const std::vector<std::pair<std::int64_t, bool>> &selected,
                           Targets &targets)
{
    // `selected` holds the flags stored before the flip and must be sorted, as storedFlags leaves
    // it, for the binary searches below. A linked account that is itself selected is passed over
    // under either flag, since its own flip decides. If customer 3 is stored as cleared and linked
    // to 9, then 9 is wanted as blacklisted.
    for (const auto &[id, blacklisted] : selected) {
        const auto linked = accountsLinkedTo(db, id);
        if (!linked)
            return false;
        for (const LinkedAccount &account : *linked) {
            if (!std::binary_search(selected.begin(), selected.end(), std::pair(account.id, false)) &&
                !std::binary_search(selected.begin(), selected.end(), std::pair(account.id, true)))
                targets.add(account.id, !blacklisted);
        }
    }
    return true;
}

// Many customers: every group of the register, read once; each group that holds selected customers and
// others gives the others the flag its selected ones are to have.
bool addGroupsLinks(CustomerDatabase &db, const std::vector<std::int64_t> &selected, Targets &targets)
{
    std::vector<std::int64_t> sorted = selected;
    std::sort(sorted.begin(), sorted.end());
    struct MixedGroup {
        std::vector<std::int64_t> in, out;
    };
    // Only groups with members on both sides are kept, and flags are read after all groups have
    // been, so just the selected customers that matter are looked up.
    std::vector<MixedGroup> mixed;
    std::vector<std::int64_t> selectedInGroups;
    for (const LinkKind kind : kLinkKinds) {
        const bool read = readLinkedGroups(db, kind, [&](const LinkedGroup &group) {
            MixedGroup split;
            for (const std::int64_t id : group.ids)
                (std::binary_search(sorted.begin(), sorted.end(), id) ? split.in : split.out).push_back(id);
            if (split.in.empty() || split.out.empty())
                return;
            // Has to come before the move below, which takes the ids out of `split`.
            selectedInGroups.insert(selectedInGroups.end(), split.in.begin(), split.in.end());
            mixed.push_back(std::move(split));
        });
        if (!read)
            return false;
    }
    std::sort(selectedInGroups.begin(), selectedInGroups.end());
    // A customer can be in groups of more than one link kind; each id is looked up once.
    selectedInGroups.erase(std::unique(selectedInGroups.begin(), selectedInGroups.end()), selectedInGroups.end());
    const auto flags = storedFlags(db, selectedInGroups);
    if (!flags)
        return false;
    for (const MixedGroup &group : mixed) {
        std::optional<bool> target;
        for (const std::int64_t id : group.in) {
            const auto found = std::lower_bound(flags->begin(), flags->end(), std::pair(id, false));
            // One selected member that is cleared now, and so blacklisted after the flip, is
            // enough to blacklist the rest. With 2 stored as blacklisted and 4 as cleared, 2 gives
            // false, 4 gives true, and the group's others get true.
            if (found != flags->end() && found->first == id)
                target = target.value_or(false) || !found->second;
        }
        if (!target)
            continue; // its selected customers were deleted meanwhile
        for (const std::int64_t id : group.out)
            targets.add(id, *target);
    }
    return true;
}

} // namespace

// A selection of exactly `largeSelection` still takes the customer-by-customer path. An empty list
// means there is nothing to change, which callers must keep apart from the empty optional of a
// failed read.
std::optional<std::vector<FlagChange>>
linkedFlagChanges(CustomerDatabase &db, const std::vector<std::int64_t> &selected, std::size_t largeSelection)
{
    Targets targets;
    if (selected.size() > largeSelection) {
        if (!addGroupsLinks(db, selected, targets))
            return std::nullopt;
    } else {
        const auto flags = storedFlags(db, selected);
        if (!flags || !addEachCustomersLinks(db, *flags, targets))
            return std::nullopt;
    }
    return targets.changes(db);
}

std::string linkedFlagsQuestion(std::size_t accounts)
{
    return "同时处理与其相同手机号或支付宝的 " + std::to_string(accounts) +
           " 个账号吗？\r\n（它们会和所选的客户设成一样：所选客户被拉黑，它们也被拉黑；所选客户移出黑名单，它们也移出。"
           "）";
}

} // namespace kelvane
