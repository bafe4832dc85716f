#include "support/DatabaseFaults.h"

#include "support/TestServer.h"

namespace kelvane::test {

bool refuseChanges(CustomerDatabase &db, const std::string &name, const std::string &event, const std::string &table,
                   const std::string &when, const std::string &raise)
{
    if (testServer().empty())
        return db.execute("CREATE TEMP TRIGGER " + name + " BEFORE " + event + " ON " + table +
                          (when.empty() ? "" : " WHEN " + when) + " BEGIN SELECT RAISE(" + raise + ", 'refused'); END");
    return db.execute("CREATE FUNCTION " + name +
                      "_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE "
                      "EXCEPTION 'refused'; END $$") &&
           db.execute("CREATE TRIGGER " + name + " BEFORE " + event + " ON " + table + " FOR EACH ROW" +
                      (when.empty() ? "" : " WHEN (" + when + ")") + " EXECUTE FUNCTION " + name + "_refuse()");
}

bool refuseWrites(CustomerDatabase &db, bool refuse)
{
    if (testServer().empty())
        return db.execute(refuse ? "PRAGMA query_only=1" : "PRAGMA query_only=0");
    // For the session's next transactions, and for the one under way, if any.
    const std::string on = refuse ? "on" : "off";
    if (!db.execute("SET default_transaction_read_only = " + on))
        return false;
    if (db.inTransaction() && refuse)
        return db.execute("SET transaction_read_only = on");
    return true;
}

DatabaseFault refusedWritesFault()
{
    return testServer().empty() ? DatabaseFault::ReadOnly : DatabaseFault::NoPermission;
}

bool dropTable(CustomerDatabase &db, const std::string &table)
{
    return db.execute("DROP TABLE " + table + (testServer().empty() ? "" : " CASCADE"));
}

} // namespace kelvane::test
