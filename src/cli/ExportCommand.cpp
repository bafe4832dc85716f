/*
 * Writes a file for the user: the customer list as a table, or one of two import templates. The
 * export first sets up the list from its options; a template needs no list.
 */
#include "cli/CliCommand.h"

#include "export/CustomerTableExport.h"
#include "export/ImportTemplates.h"
#include "store/disk/FileIo.h"

#include <iostream>

namespace kelvane {

// FILE answers the save dialog; the options choose the list as `list` does.
int runExportCommand(CliContext &context)
{
    if (context.args.empty() || context.args[0].empty())
        return kExitUsage;
    const std::vector<std::string> options(context.args.begin() + 1, context.args.end());
    // Passed on unchanged, so that a wrong option exits with 2 and a refused search with 1, before
    // the export starts.
    if (const int applied = applyListArguments(context, options); applied != kExitOk)
        return applied;
    context.host.setDialogAnswer(FileIo::pathFromUtf8(context.args[0]));
    return runCurrentTableExport(context.state, context.host).written ? kExitOk : kExitFailed;
}

int runWriteTemplateCommand(CliContext &context)
{
    if (context.args.size() != 2 || (context.args[0] != "customer" && context.args[0] != "qq"))
        return kExitUsage;
    const ImportTemplate which = context.args[0] == "customer" ? ImportTemplate::CustomerTable : ImportTemplate::QqList;
    const std::string failure = writeTemplate(which, FileIo::pathFromUtf8(context.args[1]));
    // An empty text means that the template was written.
    if (!failure.empty()) {
        context.host.message(kTemplateFailedMessage + failure + "。", MessageStyle::Ok, kNoticeCaption);
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace kelvane
