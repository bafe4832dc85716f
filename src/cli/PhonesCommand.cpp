#include "cli/CliCommand.h"

#include "export/PhoneExport.h"
#include "store/disk/FileIo.h"

namespace kelvane {

// FILE answers the save dialog; the options choose the list as `list` does.
int runExportPhonesCommand(CliContext &context)
{
    if (context.args.empty() || context.args[0].empty())
        return kExitUsage;
    const std::vector<std::string> options(context.args.begin() + 1, context.args.end());
    if (const int applied = applyListArguments(context, options); applied != kExitOk)
        return applied;
    return exportCampaignPhones(context.state, context.host, FileIo::pathFromUtf8(context.args[0])).counts
               ? kExitOk
               : kExitFailed;
}

} // namespace kelvane
