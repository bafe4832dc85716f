/*
 * Prints the accounts that share a phone number or Alipay account, one tab-separated line per
 * customer. The groups of each chosen kind stream into a GroupPrinter, which collects them up to a
 * page, reads the customers behind them and prints. The last, partly filled page needs a flush of
 * its own after the loop.
 */
#include "cli/CliCommand.h"
#include "cli/TerminalText.h"

#include "list/CustomerRow.h"
#include "list/LinkedAccounts.h"

#include <iostream>
#include <optional>
#include <span>

namespace kelvane {

namespace {

// How many customers' rows are read with one statement.
constexpr std::size_t kPageRows = 1000;

std::optional<std::vector<LinkKind>> kindsOf(const std::vector<std::string> &args)
{
    if (args.empty())
        return std::vector<LinkKind>(kLinkKinds.begin(), kLinkKinds.end());
    if (args.size() != 2 || args[0] != "--by")
        return std::nullopt;
    if (args[1] == "tel")
        return std::vector<LinkKind>{LinkKind::Phone};
    if (args[1] == "zfb")
        return std::vector<LinkKind>{LinkKind::Alipay};
    return std::nullopt;
}

// Prints the groups a page of customers at a time: their accounts and flags are read by id, a page to a
// statement, and printed in the groups' order.
class GroupPrinter {
public:
    explicit GroupPrinter(CustomerDatabase &db) : db_(db) {}

    bool add(const LinkedGroup &group)
    {
        groups_.push_back(group);
        ids_.insert(ids_.end(), group.ids.begin(), group.ids.end());
        ++count_;
        // Checked after the whole group is in, so a group is never split: 998 ids and a group of 3
        // make a page of 1001.
        return ids_.size() < kPageRows || flush();
    }

    bool flush()
    {
        std::vector<CustomerRow> rows;
        if (!readCustomersById(db_, ids_, rows))
            return false;
        std::string text;
        std::size_t at = 0;
        for (const LinkedGroup &group : groups_) {
            for (const std::int64_t id : group.ids) {
                // A customer deleted since the groups were read is left out.
                if (at >= rows.size() || rows[at].id != id)
                    continue;
                const CustomerRow &row = rows[at++];
                text += std::string(linkKindName(group.kind)) + '\t' + terminalLine(group.key) + '\t' +
                        std::to_string(row.id) + '\t' + terminalLine(row.ww) + '\t' + (row.blacklisted() ? "是" : "-") +
                        '\n';
            }
        }
        std::cout << text;
        groups_.clear();
        ids_.clear();
        return true;
    }

    std::size_t count() const { return count_; }

private:
    CustomerDatabase &db_;
    std::vector<LinkedGroup> groups_;
    std::vector<std::int64_t> ids_;
    std::size_t count_ = 0;
};

} // namespace

int runLinkedCommand(CliContext &context)
{
    const auto kinds = kindsOf(context.args);
    if (!kinds)
        return kExitUsage;
    CustomerDatabase &db = context.state.database;
    GroupPrinter printer(db);
    bool read = true;
    for (const LinkKind kind : *kinds) {
        // Both assignments keep an earlier false, so one failed page or read decides the exit code
        // even when the next kind reads well.
        read = readLinkedGroups(db, kind, [&](const LinkedGroup &group) { read = printer.add(group) && read; }) && read;
    }
    read = read && printer.flush();
    // Pushes out the rows before anything is said on standard error.
    std::cout.flush();
    if (!read) {
        context.host.message("记录集没打开！", MessageStyle::Ok, "提示");
        return kExitFailed;
    }
    std::cerr << "共有 " << printer.count() << " 组同一手机号或支付宝的账号\n";
    return kExitOk;
}

} // namespace kelvane
