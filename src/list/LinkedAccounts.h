// The same person behind several accounts: customers that share a phone or an Alipay account (compared as
// LinkedKeys says) are linked. The accounts stay apart, each with its own orders; these readers show them
// together: every group of two or more customers with the same key, and the accounts linked to one customer.
#pragma once

#include "store/LinkedKeys.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {

class CustomerDatabase;

struct LinkedGroup {
    LinkKind kind = LinkKind::Phone;
    std::string key;               // the value they share, in its compared form
    std::vector<std::int64_t> ids; // two or more customers, by id
};

// Hands `group` every group of `kind` in the order of the keys (as bytes), each holding its customers by id.
// False when the database could not be read.
bool readLinkedGroups(CustomerDatabase &db, LinkKind kind, const std::function<void(const LinkedGroup &)> &group);

// Every customer of a group, each once, group by group: the phone groups first, then the Alipay groups with
// the customers that share no phone with another (a customer linked both ways is listed with its phone).
// `first` gets the ids read so far as soon as there are `firstCount` of them (or all, when fewer), while the
// rest are read. False when the database could not be read.
bool readLinkedCustomers(CustomerDatabase &db, std::vector<std::int64_t> &ids, std::size_t firstCount,
                         const std::function<void(const std::vector<std::int64_t> &)> &first);

struct LinkedAccount {
    std::int64_t id = 0;
    std::string ww;
    bool blacklisted = false;
    LinkKind kind = LinkKind::Phone; // what it shares: the phone when it shares both
    std::string key;
};

// The other customers that share a phone or an Alipay account with customer `id`, those sharing the phone
// first, each once, by id. Nothing when the database could not be read.
std::optional<std::vector<LinkedAccount>> accountsLinkedTo(CustomerDatabase &db, std::int64_t id);

} // namespace kelvane
