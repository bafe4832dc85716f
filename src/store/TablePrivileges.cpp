/*
 * Asks the server in one query which changes the login may make, and reports everything as allowed
 * for a file, a closed connection or a query that gives no row.
 */
#include "store/TablePrivileges.h"

#include "store/CustomerDatabase.h"
#include "store/Statement.h"
#include "store/UndoLog.h"

namespace kelvane {

TablePrivileges tablePrivileges(CustomerDatabase &db)
{
    TablePrivileges granted;
    {
        const auto guard = db.lock();
        if (!db.isOpen() || db.handle())
            return granted;
    }
    // Each right needs both tables: INSERT granted on main_vexa but not on vexa_com gives 0, so
    // add becomes false.
    Statement rights(db, "SELECT CASE WHEN has_table_privilege('main_vexa', 'INSERT') AND "
                         "has_table_privilege('vexa_com', 'INSERT') THEN 1 ELSE 0 END, "
                         "CASE WHEN has_table_privilege('main_vexa', 'UPDATE') AND "
                         "has_table_privilege('vexa_com', 'UPDATE') THEN 1 ELSE 0 END, "
                         "CASE WHEN has_table_privilege('main_vexa', 'DELETE') AND "
                         "has_table_privilege('vexa_com', 'DELETE') THEN 1 ELSE 0 END");
    if (rights.step() != Statement::Step::Row)
        return granted;
    granted.add = rights.integer(0) == 1;
    granted.change = rights.integer(1) == 1;
    granted.remove = rights.integer(2) == 1;
    granted.undoOwn = undoKnowsWhoseChanges(db);
    return granted;
}

} // namespace kelvane
