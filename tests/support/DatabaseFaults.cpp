#include "support/DatabaseFaults.h"

#include "support/TestServer.h"

namespace kelvane::test {

bool refuseChanges(CustomerDatabase &db, const std::string &name, const std::string &event, const std::string &table,
                   const std::string &when, const std::string &raise)
{
    if (testServer().empty())
        return db.execute("CREATE TEMP TRIGGER " + name + " BEFORE " + event + " ON " + table +
                          (when.empty() ? "" : " WHEN " + when) + " BEGIN SELECT RAISE(" + raise + ", 'refused'); END");
    // A server trigger can only call a function, so one is created first, its name derived from
    // the trigger's: name "t" gives t_refuse().
    return db.execute("CREATE FUNCTION " + name + "_refuse() RETURNS trigger LANGUAGE plpgsql AS " +
                      sqlLiteral("BEGIN RAISE EXCEPTION 'refused'; END")) &&
           db.execute("CREATE TRIGGER " + name + " BEFORE " + event + " ON " + table + " FOR EACH ROW" +
                      (when.empty() ? "" : " WHEN (" + when + ")") + " EXECUTE FUNCTION " + name + "_refuse()");
}

namespace {

// Sets the switch of readyToRefuseWrites, when it is there; a statement that cannot fail, so that it leaves
// a transaction under way healthy.
bool setWriteSwitch(CustomerDatabase &db, bool refuse)
{
    // to_regclass gives NULL for a missing sequence where naming it directly would be an error;
    // the WHERE then leaves no row and setval is not called.
    return db.execute(std::string("SELECT setval(s, ") + (refuse ? "1" : "0") +
                      ") FROM (SELECT to_regclass('test_faults.writes_refused') AS s) AS found WHERE s IS NOT NULL");
}

} // namespace

bool readyToRefuseWrites(CustomerDatabase &db)
{
    if (testServer().empty())
        return true; // the file's query_only outlasts a rollback
    // MINVALUE 0 is needed because a sequence's lowest value is 1 by default and setval to 0 would
    // fail. The triggers go on the tables that public holds at this moment; a table created later
    // has none until this is called again, which the IF NOT EXISTS and OR REPLACE forms allow.
    return db.execute("CREATE SCHEMA IF NOT EXISTS test_faults") &&
           db.execute("CREATE SEQUENCE IF NOT EXISTS test_faults.writes_refused MINVALUE 0 START 0") &&
           db.execute("CREATE OR REPLACE FUNCTION test_faults.refuse_write() RETURNS trigger LANGUAGE plpgsql AS " +
                      sqlLiteral("BEGIN IF (SELECT last_value FROM test_faults.writes_refused) = 1 THEN RAISE "
                                 "EXCEPTION 'cannot execute % in a read-only transaction', TG_OP USING ERRCODE = "
                                 "'25006'; END IF; RETURN NULL; END")) &&
           db.execute("DO " + sqlLiteral("DECLARE t text; BEGIN FOR t IN SELECT tablename FROM pg_tables WHERE "
                                         "schemaname = 'public' LOOP EXECUTE format('CREATE OR REPLACE TRIGGER "
                                         "refuse_write BEFORE INSERT OR UPDATE OR DELETE OR TRUNCATE ON %I FOR EACH "
                                         "STATEMENT EXECUTE FUNCTION test_faults.refuse_write()', t); END LOOP; END"));
}

bool refuseWrites(CustomerDatabase &db, bool refuse)
{
    if (testServer().empty())
        return db.execute(refuse ? "PRAGMA query_only=1" : "PRAGMA query_only=0");
    // For the session's next transactions, and for the one under way, if any; taking writes again, the
    // session turns writable before the switch is set.
    const std::string on = refuse ? "on" : "off";
    // setval is itself refused in a read-only transaction, so the switch must be set while the
    // session can still write.
    if (refuse && !setWriteSwitch(db, true))
        return false;
    if (!db.execute("SET default_transaction_read_only = " + on))
        return false;
    if (!refuse)
        return setWriteSwitch(db, false);
    if (db.inTransaction())
        return db.execute("SET transaction_read_only = on");
    return true;
}

DatabaseFault refusedWritesFault()
{
    // The trigger raises 25006, the server's own code for a write in a read-only transaction, so
    // both ways of refusing give one fault.
    return testServer().empty() ? DatabaseFault::ReadOnly : DatabaseFault::NoPermission;
}

std::string sqlLiteral(const std::string &text)
{
    std::string literal = "'";
    for (const char c : text) {
        // A quote is doubled: it's becomes 'it''s'.
        literal += c;
        if (c == '\'')
            literal += c;
    }
    return literal + "'";
}

bool dropTable(CustomerDatabase &db, const std::string &table)
{
    return db.execute("DROP TABLE " + table + (testServer().empty() ? "" : " CASCADE"));
}

} // namespace kelvane::test
