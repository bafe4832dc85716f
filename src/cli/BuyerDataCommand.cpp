/*
 * Exports or erases the data of one buyer and turns the outcome into an exit code.
 */
#include "cli/CliCommand.h"

#include "customers/BuyerErasure.h"
#include "export/BuyerDataExport.h"
#include "store/disk/FileIo.h"

namespace kelvane {

// The buyer is named by the account, as the list shows it.
int runExportCustomerCommand(CliContext &context)
{
    if (context.args.size() != 2 || context.args[0].empty() || context.args[1].empty())
        return kExitUsage;
    const Buyer buyer{context.args[0], 0};
    return writeBuyerData(context.state.database, context.host, buyer, FileIo::pathFromUtf8(context.args[1]))
               ? kExitOk
               : kExitFailed;
}

int runEraseCustomerCommand(CliContext &context)
{
    // An account with a space, typed without quotes, arrives as two arguments and is refused,
    // instead of erasing the buyer named by its first word.
    if (context.args.size() != 1 || context.args[0].empty())
        return kExitUsage;
    return eraseCustomer(context.state, context.host, Buyer{context.args[0], 0}) ? kExitOk : kExitFailed;
}

} // namespace kelvane
