/*
 * Prints how many customers and orders the database holds, both or neither: when one count fails,
 * a message goes to standard error instead.
 */
#include "cli/CliCommand.h"

#include "store/RecordSet.h"

#include <iostream>

namespace kelvane {

namespace {

std::int64_t countRows(CustomerDatabase &db, const char *sql)
{
    auto records = db.openRecordSet(sql);
    // -1 marks a failed read; it cannot be mistaken for a count, as count(*) gives 0 for an empty
    // table.
    if (!records || !records->next())
        return -1;
    return records->integer(1);
}

} // namespace

int runInfoCommand(CliContext &context)
{
    if (!context.args.empty())
        return kExitUsage;
    const std::int64_t customers = countRows(context.state.database, "SELECT count(*) FROM main_vexa");
    const std::int64_t orders = countRows(context.state.database, "SELECT count(*) FROM vexa_com");
    if (customers < 0 || orders < 0) {
        const DatabaseFault fault = context.state.database.fault();
        std::cerr << (fault == DatabaseFault::Busy ? faultMessage(fault) : readFailureMessage(fault)) << '\n';
        return kExitFailed;
    }
    std::cout << "客户：" << customers << "\n订单：" << orders << '\n';
    return kExitOk;
}

} // namespace kelvane
