#include "import/ImportOutcome.h"

#include "store/Host.h"

namespace kelvane {

void refuseWhileImporting(Host &host)
{
    host.setStatusText(kStatusLeft, "");
    host.notice(kImportBusyMessage);
}

} // namespace kelvane
