#include "store/Indexes.h"

#include "store/CustomerDatabase.h"

namespace kelvane {

bool ensureIndexes(CustomerDatabase &db)
{
    static constexpr const char *statements[] = {
        "CREATE INDEX IF NOT EXISTS idx_main_vexa_ww ON main_vexa (ww)",
        "CREATE INDEX IF NOT EXISTS idx_main_vexa_tel ON main_vexa (tel)",
        "CREATE INDEX IF NOT EXISTS idx_vexa_com_ddh ON vexa_com (ddh)",
        "CREATE INDEX IF NOT EXISTS idx_vexa_com_ww ON vexa_com (ww)",
    };
    bool all = true;
    for (const char *sql : statements)
        all = db.execute(sql) && all;
    return all;
}

} // namespace kelvane
