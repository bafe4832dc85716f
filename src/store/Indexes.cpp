#include "store/Indexes.h"

#include "store/CustomerDatabase.h"
#include "store/Statement.h"

#include <string>

namespace kelvane {

namespace {

struct IndexDefinition {
    const char *name;
    const char *create;
};

constexpr IndexDefinition kIndexes[] = {
    {"idx_main_vexa_ww", "CREATE INDEX IF NOT EXISTS idx_main_vexa_ww ON main_vexa (ww)"},
    {"idx_main_vexa_tel", "CREATE INDEX IF NOT EXISTS idx_main_vexa_tel ON main_vexa (tel)"},
    {"idx_vexa_com_ddh", "CREATE INDEX IF NOT EXISTS idx_vexa_com_ddh ON vexa_com (ddh)"},
    {"idx_vexa_com_ww", "CREATE INDEX IF NOT EXISTS idx_vexa_com_ww ON vexa_com (ww)"},
};

} // namespace

bool ensureIndexes(CustomerDatabase &db)
{
    bool all = true;
    for (const IndexDefinition &index : kIndexes)
        all = db.execute(index.create) && all;
    return all;
}

bool indexesMissing(CustomerDatabase &db)
{
    Statement find(db, "SELECT 1 FROM sqlite_master WHERE type='index' AND name=?");
    if (!find.ok())
        return false;
    for (const IndexDefinition &index : kIndexes) {
        if (!find.hasRow({std::string(index.name)}))
            return true;
    }
    return false;
}

} // namespace kelvane
