/*
 * Turns a database fault into a notice and a failed outcome; without one, nothing changes.
 */
#include "import/ImportOutcome.h"

#include "state/Host.h"

namespace kelvane {

void reportDatabaseFault(Host &host, DatabaseFault fault, ImportOutcome &outcome)
{
    if (fault == DatabaseFault::None)
        return;
    outcome.anyFailed = true;
    host.notice(faultMessage(fault) + "\r\n导入已停止，未保存的记录计为失败。");
}

} // namespace kelvane
