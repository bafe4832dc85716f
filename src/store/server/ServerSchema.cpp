#include "store/server/ServerSchema.h"

#include "store/server/ServerConnection.h"

#include <libpq-fe.h>

#include <string>
#include <vector>

namespace kelvane {

namespace {

// Held while a program sets up or checks the layout, so that two programs starting at once do not both
// set it up.
constexpr int kSchemaLock = 3;

std::string lockArguments(int key)
{
    return std::to_string(kAdvisoryLockClass) + ", " + std::to_string(key);
}

// The id default of a table: the highest id plus one, noted for lastInsertRowId(). VOLATILE, so that each
// row of a statement that adds several sees the rows added before it.
std::string idFunction(const char *name, const char *table, int lock)
{
    return std::string("CREATE FUNCTION ") + name +
           "() RETURNS bigint LANGUAGE plpgsql VOLATILE AS $$\n"
           "DECLARE next_id bigint;\n"
           "BEGIN\n"
           "  PERFORM pg_advisory_xact_lock(" +
           lockArguments(lock) +
           ");\n"
           "  SELECT coalesce(max(id), 0) + 1 INTO next_id FROM " +
           table +
           ";\n"
           "  PERFORM set_config('kelvane.last_insert_id', next_id::text, false);\n"
           "  RETURN next_id;\n"
           "END $$";
}

constexpr const char *kCustomerColumns = "id, qq, ww, zfb, tel, xm, yn, bs, wx, jsyx";
constexpr const char *kOrderColumns = "id, dm, ddh, dz, cz, qqqq, addtime, spsx, wl, kddh, ww";

// A row of a transition table as a value of its table's row type.
std::string rowOf(const char *alias, const char *table, const char *columns)
{
    std::string fields;
    const std::string list = columns;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find(", ", start);
        if (end == std::string::npos)
            end = list.size();
        fields += (fields.empty() ? "" : ", ") + std::string(alias) + "." + list.substr(start, end - start);
        start = end + 2;
    }
    return "ROW(" + fields + ")::" + table;
}

// Copies the rows a statement changed into the table's undo table while a transaction records a change
// (kelvane.undo_target = "POINT:BATCH"); one step number per statement keeps their order. A row updated
// to the values it had is no change. kelvane.undo_recorded tells the program that the batch recorded rows.
std::string recordFunction(const char *name, const char *table, const char *columns, const char *undoTable)
{
    const std::string insert = std::string("INSERT INTO ") + undoTable + " (point, batch, step, id, old_row, new_row) ";
    const std::string added = rowOf("n", table, columns), removed = rowOf("o", table, columns);
    return std::string("CREATE FUNCTION ") + name +
           "() RETURNS trigger LANGUAGE plpgsql AS $$\n"
           "DECLARE\n"
           "  target text := current_setting('kelvane.undo_target', true);\n"
           "  point_id bigint;\n"
           "  batch_id bigint;\n"
           "  step_id bigint;\n"
           "BEGIN\n"
           "  IF target IS NULL OR target = '' THEN RETURN NULL; END IF;\n"
           "  point_id := split_part(target, ':', 1)::bigint;\n"
           "  batch_id := split_part(target, ':', 2)::bigint;\n"
           "  step_id := nextval('kelvane_undo_step');\n"
           "  IF TG_OP = 'INSERT' THEN\n    " +
           insert + "SELECT point_id, batch_id, step_id, n.id, NULL, " + added +
           " FROM added n;\n"
           "  ELSIF TG_OP = 'DELETE' THEN\n    " +
           insert + "SELECT point_id, batch_id, step_id, o.id, " + removed +
           ", NULL FROM removed o;\n"
           "  ELSE\n    " +
           insert + "SELECT point_id, batch_id, step_id, n.id, " + removed + ", " + added +
           " FROM removed o JOIN added n ON n.id = o.id WHERE " + removed + " IS DISTINCT FROM " + added +
           ";\n"
           "  END IF;\n"
           "  IF FOUND THEN PERFORM set_config('kelvane.undo_recorded', target, true); END IF;\n"
           "  RETURN NULL;\n"
           "END $$";
}

std::string recordTriggers(const char *table, const char *function)
{
    const std::string on = std::string(" ON ") + table;
    const std::string run = std::string(" FOR EACH STATEMENT EXECUTE FUNCTION ") + function + "()";
    const std::string name = std::string(table) + "_undo_";
    return "CREATE TRIGGER " + name + "added AFTER INSERT" + on + " REFERENCING NEW TABLE AS added" + run +
           ";\nCREATE TRIGGER " + name + "changed AFTER UPDATE" + on +
           " REFERENCING OLD TABLE AS removed NEW TABLE AS added" + run + ";\nCREATE TRIGGER " + name +
           "removed AFTER DELETE" + on + " REFERENCING OLD TABLE AS removed" + run;
}

std::string notifyTrigger(const char *table)
{
    return std::string("CREATE TRIGGER ") + table + "_notify AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON " + table +
           " FOR EACH STATEMENT EXECUTE FUNCTION kelvane_notify_change()";
}

// A trade time that starts with a day "YYYY-MM-DD", as the file's GLOB finds it; NULL otherwise.
std::string tradeDay(const std::string &value)
{
    return "CASE WHEN " + value + " ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}' THEN " + value + " END";
}

// The newest customer of an account, the one the list's de-duplication keeps. Written as max(m.id + 0): PostgreSQL
// takes max(m.id) for the last entry of the ids' index and walks it down until the account's customer comes, which in a
// register of thousands of customers took a millisecond for every order added; this way the account's index finds the
// customers at once.
std::string newestCustomer(const std::string &account)
{
    return "(SELECT max(m.id + 0) FROM main_vexa m WHERE m.ww = " + account + ")";
}

// Stores the totals of the accounts whose orders meet `condition`, counted from their orders: the amounts
// added in the order the orders were stored, as on the file; no number (infinities of both signs) is kept as
// none, as the file keeps it.
std::string countedTotals(const std::string &condition)
{
    return "INSERT INTO kelvane_totals (ww, customer, orders, spend, first_trade, last_trade) SELECT o.ww, " +
           newestCustomer("o.ww") +
           ", count(*), nullif(coalesce(sum(o.qqqq ORDER BY o.id), 0), 'NaN'), min(o.d), max(o.d) FROM (SELECT id, ww, "
           "qqqq, " +
           tradeDay("addtime") + " AS d FROM vexa_com WHERE ww IS NOT NULL AND " + condition + ") AS o GROUP BY o.ww";
}

// The accounts `accounts` (a query or a list of values) counted again from their orders.
std::string recount(const std::string &accounts)
{
    return "DELETE FROM kelvane_totals WHERE ww IN (" + accounts + ");\n  " +
           countedTotals("ww IN (" + accounts + ")") + ";";
}

// A trigger's function, run as the database's owner (`owner`: SECURITY DEFINER with its search_path): a login
// that may write the customers and orders may read the totals, but never write them itself. The work is
// written out in each, not called: a call of a function from a trigger that fires for every single row an
// agent writes cost several times the row itself.
std::string triggerFunction(const std::string &name, const std::string &owner, const std::string &body)
{
    return "CREATE FUNCTION " + name + "() RETURNS trigger LANGUAGE plpgsql" + owner + " AS $$\nBEGIN\n  " + body +
           "\n  RETURN NULL;\nEND $$";
}

std::string statementTrigger(const std::string &name, const char *event, const char *table, const char *transition,
                             const std::string &function)
{
    return "CREATE TRIGGER " + name + " AFTER " + event + " ON " + table + " REFERENCING " + transition +
           " FOR EACH STATEMENT EXECUTE FUNCTION " + function + "()";
}

} // namespace

std::vector<std::string> totalsStatements(const std::string &schema)
{
    const std::string text = " text COLLATE \"C\"";
    const std::string owner = " SECURITY DEFINER SET search_path = " + schema + ", pg_temp";
    const std::string day = tradeDay("a.addtime");
    const std::string oneNewOrder =
        "INSERT INTO kelvane_totals (ww, customer, orders, spend, first_trade, last_trade) SELECT a.ww, " +
        newestCustomer("a.ww") + ", 1, coalesce(a.qqqq, 0), " + day + ", " + day +
        " FROM added a WHERE a.ww IN (SELECT ww FROM added GROUP BY ww HAVING count(*) = 1) ON CONFLICT (ww) DO UPDATE "
        "SET orders = kelvane_totals.orders + 1, spend = nullif(kelvane_totals.spend + excluded.spend, 'NaN'), "
        "first_trade = least(kelvane_totals.first_trade, excluded.first_trade), last_trade = "
        "greatest(kelvane_totals.last_trade, excluded.last_trade);";
    const std::string severalNewOrders = "SELECT ww FROM added GROUP BY ww HAVING count(*) > 1";
    const std::string nextCustomer = "UPDATE kelvane_totals SET customer = " + newestCustomer("OLD.ww") +
                                     " WHERE ww = OLD.ww AND customer = OLD.id;";
    return {
        "CREATE TABLE kelvane_totals (ww" + text +
            " PRIMARY KEY, customer bigint, orders bigint, spend double precision, " + "first_trade" + text +
            ", last_trade" + text + ")",
        // An account with one new order in the statement adds it to its totals, as on the file; one with several
        // (a chunk of an import) is counted again.
        triggerFunction("kelvane_totals_orders_added", owner,
                        oneNewOrder + "\n  IF EXISTS (" + severalNewOrders + ") THEN\n    " +
                            recount(severalNewOrders) + "\n  END IF;"),
        triggerFunction("kelvane_totals_orders_removed", owner, recount("SELECT ww FROM removed")),
        triggerFunction(
            "kelvane_totals_customers_added", owner,
            "UPDATE kelvane_totals t SET customer = a.id FROM (SELECT ww, max(id) AS id FROM added GROUP BY "
            "ww) AS a WHERE t.ww = a.ww AND (t.customer IS NULL OR t.customer < a.id);"),
        // A row changed counts alone, and only when what the totals take from it changed: the updates of one
        // customer or order at a time (the editor, the bulk commands, the item report) cost next to nothing.
        triggerFunction("kelvane_totals_order_changed", owner, recount("OLD.ww, NEW.ww")),
        triggerFunction("kelvane_totals_customer_removed", owner, nextCustomer),
        triggerFunction("kelvane_totals_customer_changed", owner,
                        nextCustomer +
                            "\n  UPDATE kelvane_totals SET customer = NEW.id WHERE ww = NEW.ww AND (customer "
                            "IS NULL OR customer < NEW.id);"),
        triggerFunction("kelvane_totals_emptied", owner,
                        "IF TG_TABLE_NAME = 'vexa_com' THEN DELETE FROM kelvane_totals; ELSE UPDATE kelvane_totals SET "
                        "customer = NULL; END IF;"),
        statementTrigger("vexa_com_totals_added", "INSERT", "vexa_com", "NEW TABLE AS added",
                         "kelvane_totals_orders_added"),
        statementTrigger("vexa_com_totals_removed", "DELETE", "vexa_com", "OLD TABLE AS removed",
                         "kelvane_totals_orders_removed"),
        "CREATE TRIGGER vexa_com_totals_changed AFTER UPDATE OF id, ww, qqqq, addtime ON vexa_com FOR EACH ROW WHEN "
        "(OLD.id IS DISTINCT FROM NEW.id OR OLD.ww IS DISTINCT FROM NEW.ww OR OLD.qqqq IS DISTINCT FROM NEW.qqqq OR "
        "OLD.addtime IS DISTINCT FROM NEW.addtime) EXECUTE FUNCTION kelvane_totals_order_changed()",
        statementTrigger("main_vexa_totals_added", "INSERT", "main_vexa", "NEW TABLE AS added",
                         "kelvane_totals_customers_added"),
        "CREATE TRIGGER main_vexa_totals_removed AFTER DELETE ON main_vexa FOR EACH ROW WHEN (OLD.ww IS NOT NULL) "
        "EXECUTE FUNCTION kelvane_totals_customer_removed()",
        "CREATE TRIGGER main_vexa_totals_changed AFTER UPDATE OF id, ww ON main_vexa FOR EACH ROW WHEN (OLD.id IS "
        "DISTINCT FROM NEW.id OR OLD.ww IS DISTINCT FROM NEW.ww) EXECUTE FUNCTION kelvane_totals_customer_changed()",
        "CREATE TRIGGER vexa_com_totals_emptied AFTER TRUNCATE ON vexa_com FOR EACH STATEMENT EXECUTE FUNCTION "
        "kelvane_totals_emptied()",
        "CREATE TRIGGER main_vexa_totals_emptied AFTER TRUNCATE ON main_vexa FOR EACH STATEMENT EXECUTE FUNCTION "
        "kelvane_totals_emptied()",
    };
}

namespace {

// Row-level security on the three tables of the undo records: every login but the tables' owner sees, adds,
// changes and removes only rows in its own name, whatever it is granted on them. The owner (and a superuser)
// is above it, so that erasing a buyer reaches every login's records; the program names its login in every
// statement of its own undo on the records as well (ServerUndoRecord), so no row of another login's is ever
// taken for the owner's.
std::string undoRecordsOwnedStatements(const std::string &schema)
{
    // Erasing a buyer ("彻底删除该客户") must reach every login's records, which the rule hides from an agent:
    // the one way through is this function, with the owner's rights, for a login that may delete customers,
    // and it only removes the recorded rows of the buyer's account or ids and the points they leave empty.
    std::string sql =
        "CREATE OR REPLACE FUNCTION kelvane_erase_buyer_records(account text, customers bigint[], orders bigint[]) "
        "RETURNS bigint LANGUAGE plpgsql SECURITY DEFINER SET search_path = " +
        schema +
        ", pg_temp AS $$\n"
        "DECLARE removed bigint := 0; n bigint; points bigint[];\n"
        "BEGIN\n"
        "  IF NOT has_table_privilege(session_user, 'main_vexa', 'DELETE') THEN\n"
        "    RAISE EXCEPTION 'permission denied for table main_vexa' USING ERRCODE = '42501';\n"
        "  END IF;\n"
        "  SELECT array_agg(DISTINCT point) INTO points FROM (SELECT point FROM kelvane_undo_customer WHERE (account "
        "<> '' AND ((old_row).ww = account OR (new_row).ww = account)) OR id = ANY(customers) UNION ALL SELECT point "
        "FROM kelvane_undo_order WHERE (account <> '' AND ((old_row).ww = account OR (new_row).ww = account)) OR id = "
        "ANY(orders)) AS touched;\n"
        "  DELETE FROM kelvane_undo_customer WHERE (account <> '' AND ((old_row).ww = account OR (new_row).ww = "
        "account)) OR id = ANY(customers);\n"
        "  GET DIAGNOSTICS n = ROW_COUNT; removed := removed + n;\n"
        "  DELETE FROM kelvane_undo_order WHERE (account <> '' AND ((old_row).ww = account OR (new_row).ww = account)) "
        "OR id = ANY(orders);\n"
        "  GET DIAGNOSTICS n = ROW_COUNT; removed := removed + n;\n"
        "  DELETE FROM kelvane_undo_point p WHERE p.id = ANY(points) AND NOT EXISTS (SELECT 1 FROM "
        "kelvane_undo_customer c WHERE c.point = p.id AND c.login = p.login) AND NOT EXISTS (SELECT 1 FROM "
        "kelvane_undo_order o WHERE o.point = p.id AND o.login = p.login);\n"
        "  RETURN removed;\n"
        "END $$;\n";
    for (const char *table : {"kelvane_undo_point", "kelvane_undo_customer", "kelvane_undo_order"}) {
        const std::string name = table;
        sql += "ALTER TABLE " + name + " ENABLE ROW LEVEL SECURITY;\nALTER TABLE " + name +
               " NO FORCE ROW LEVEL SECURITY;\nDROP POLICY IF EXISTS kelvane_own_rows ON " + name +
               ";\nCREATE POLICY kelvane_own_rows ON " + name +
               " USING (login = session_user) WITH CHECK (login = session_user);\n";
    }
    return sql;
}

// The layout, in the order it is made. The columns are those of TemplateDatabase, in the same order.
std::string schemaStatements(const std::string &schema)
{
    const std::string text = " text COLLATE \"C\"";
    std::string sql;
    auto add = [&](const std::string &statement) { sql += statement + ";\n"; };
    add(idFunction("kelvane_new_order_id", "vexa_com", kOrderIdLock));
    add(idFunction("kelvane_new_customer_id", "main_vexa", kCustomerIdLock));
    add("CREATE TABLE vexa_com (id bigint PRIMARY KEY DEFAULT kelvane_new_order_id(), dm" + text + ", ddh" + text +
        ", dz" + text + ", cz" + text + ", qqqq double precision, addtime" + text + ", spsx" + text + ", wl" + text +
        ", kddh" + text + ", ww" + text + ")");
    add("CREATE TABLE main_vexa (id bigint PRIMARY KEY DEFAULT kelvane_new_customer_id(), qq" + text + ", ww" + text +
        ", zfb" + text + ", tel" + text + ", xm" + text + ", yn" + text + ", bs" + text + ", wx" + text + ", jsyx" +
        text + ")");
    // SQLite's typeof() for the values of these columns, which the program's statements ask for.
    add("CREATE FUNCTION typeof(value anyelement) RETURNS text LANGUAGE sql IMMUTABLE AS $$\n"
        "SELECT CASE WHEN value IS NULL THEN 'null' WHEN pg_typeof(value) IN ('bigint'::regtype, "
        "'integer'::regtype) THEN 'integer' WHEN pg_typeof(value) = 'double precision'::regtype THEN 'real' "
        "ELSE 'text' END $$");
    add("CREATE FUNCTION kelvane_notify_change() RETURNS trigger LANGUAGE plpgsql AS $$\n"
        "BEGIN PERFORM pg_notify('kelvane_changed', ''); RETURN NULL; END $$");
    add(notifyTrigger("vexa_com"));
    add(notifyTrigger("main_vexa"));
    // Each point and each recorded row names the login that made it, so that an agent takes back only its
    // own changes; the server holds every login to its own (undoRecordsOwnedStatements).
    add("CREATE TABLE kelvane_undo_point (id bigint NOT NULL, label text NOT NULL, time text NOT NULL, "
        "undone_time text, login text NOT NULL DEFAULT session_user, PRIMARY KEY (login, id))");
    add("CREATE SEQUENCE kelvane_undo_point_id");
    add("CREATE SEQUENCE kelvane_undo_step");
    add("CREATE TABLE kelvane_undo_customer (point bigint NOT NULL, batch bigint NOT NULL, step bigint NOT NULL, "
        "id bigint NOT NULL, old_row main_vexa, new_row main_vexa, login text NOT NULL DEFAULT session_user)");
    add("CREATE TABLE kelvane_undo_order (point bigint NOT NULL, batch bigint NOT NULL, step bigint NOT NULL, "
        "id bigint NOT NULL, old_row vexa_com, new_row vexa_com, login text NOT NULL DEFAULT session_user)");
    sql += undoRecordsOwnedStatements(schema);
    // The keys, while the tables are empty: each account and each order number once.
    for (const RegisterTable *table : {&kCustomerTable, &kOrderTable})
        add(uniqueKeyStatement(*table));
    add(recordFunction("kelvane_record_customers", "main_vexa", kCustomerColumns, "kelvane_undo_customer"));
    add(recordFunction("kelvane_record_orders", "vexa_com", kOrderColumns, "kelvane_undo_order"));
    add(recordTriggers("main_vexa", "kelvane_record_customers"));
    add(recordTriggers("vexa_com", "kelvane_record_orders"));
    for (const std::string &statement : totalsStatements(schema))
        add(statement);
    add("CREATE TABLE kelvane_schema (program text PRIMARY KEY, version integer NOT NULL)");
    add("INSERT INTO kelvane_schema VALUES ('kelvane', " + std::to_string(kServerSchemaVersion) + ")");
    return sql;
}

// The first value of a query's first row, or nothing; `failed` set when the query failed.
std::string firstValue(ServerConnection &server, const std::string &sql, bool &failed)
{
    ServerResult result = server.run(sql);
    if (!result) {
        failed = true;
        return {};
    }
    if (PQntuples(result.get()) == 0 || PQgetisnull(result.get(), 0, 0))
        return {};
    return PQgetvalue(result.get(), 0, 0);
}

std::string refusal(const std::string &what, ServerConnection &server)
{
    return what + "\n" + server.lastError();
}

// A layout made before the server held each login to its own undo records (or before the points named
// their login) is brought up to it when its owner connects. The records made before cannot be told from
// ones another login forged in a colleague's name, so they go: nobody is offered a change made before. An
// agent's login may not alter the tables and works on as it is, but undoes nothing until then
// (ServerUndoRecord::knowsWhoseChanges tells).
std::string ownUndoRecords(ServerConnection &server)
{
    bool failed = false;
    const std::string owner = firstValue(server,
                                         "SELECT pg_has_role(c.relowner, 'USAGE') FROM pg_class c WHERE c.oid = "
                                         "'kelvane_undo_point'::regclass",
                                         failed);
    if (failed)
        return refusal("无法读取数据库服务器上客户数据库的版本：", server);
    const std::string owned = firstValue(server, std::string("SELECT ") + kUndoRecordsOwnedQuery, failed);
    if (failed)
        return refusal("无法读取数据库服务器上客户数据库的版本：", server);
    if (owner != "t" || owned == "t")
        return {};
    const std::string schema = firstValue(server, "SELECT quote_ident(current_schema())", failed);
    if (failed || schema.empty())
        return refusal("无法读取数据库服务器上客户数据库的版本：", server);
    const std::string upgrade =
        "DELETE FROM kelvane_undo_customer; DELETE FROM kelvane_undo_order; DELETE FROM kelvane_undo_point; "
        "ALTER TABLE kelvane_undo_point ADD COLUMN IF NOT EXISTS login text; "
        "ALTER TABLE kelvane_undo_point ALTER COLUMN login SET DEFAULT session_user, ALTER COLUMN login SET NOT NULL; "
        "ALTER TABLE kelvane_undo_point DROP CONSTRAINT IF EXISTS kelvane_undo_point_pkey; "
        "ALTER TABLE kelvane_undo_point ADD PRIMARY KEY (login, id); "
        "ALTER TABLE kelvane_undo_customer ADD COLUMN IF NOT EXISTS login text NOT NULL DEFAULT session_user; "
        "ALTER TABLE kelvane_undo_order ADD COLUMN IF NOT EXISTS login text NOT NULL DEFAULT session_user;\n" +
        undoRecordsOwnedStatements(schema);
    if (!server.run(upgrade))
        return refusal("无法升级数据库服务器上的撤销记录：", server);
    return {};
}

// Empty when the database holds this program's layout (made now if it held none); else the message. Runs
// inside a transaction that holds the layout's lock.
std::string checkOrCreate(ServerConnection &server)
{
    bool failed = false;
    const std::string made = firstValue(server, "SELECT to_regclass('kelvane_schema') IS NOT NULL", failed);
    if (failed)
        return refusal("无法读取数据库服务器上的表：", server);
    if (made != "t") {
        const std::string tables = firstValue(server,
                                              "SELECT count(*) FROM pg_tables WHERE schemaname = current_schema() AND "
                                              "tablename IN ('main_vexa', 'vexa_com')",
                                              failed);
        if (failed)
            return refusal("无法读取数据库服务器上的表：", server);
        if (tables != "0")
            return "数据库服务器上的这个数据库已有 main_vexa 或 vexa_com 表，但不是本程序建立的，无法使用。"
                   "请另建一个空的数据库。";
        const std::string schema = firstValue(server, "SELECT quote_ident(current_schema())", failed);
        if (failed || schema.empty())
            return refusal("无法读取数据库服务器上的表：", server);
        if (!server.run(schemaStatements(schema)))
            return refusal(server.fault() == DatabaseFault::NoPermission
                               ? "数据库服务器上的客户数据库还没有建立，当前登录没有建立表的权限。"
                                 "请用数据库的所有者登录一次，由本程序建立。"
                               : "无法在数据库服务器上建立客户数据库：",
                           server);
        return {};
    }
    const std::string version =
        firstValue(server, "SELECT version FROM kelvane_schema WHERE program = 'kelvane'", failed);
    if (failed)
        return refusal("无法读取数据库服务器上客户数据库的版本：", server);
    const int found = version.empty() ? 0 : std::stoi(version);
    // The layout before the customers' totals is brought up to date by upgradeServerSchema.
    if (found == kServerSchemaVersion || found == kServerSchemaVersionBeforeTotals)
        return ownUndoRecords(server);
    if (found > kServerSchemaVersion)
        return "数据库服务器上的客户数据库由较新版本的 Kelvane 建立（格式版本 " + std::to_string(found) +
               "，本程序只认识版本 " + std::to_string(kServerSchemaVersion) + "）。请先升级本程序再连接。";
    return "数据库服务器上的客户数据库由较旧版本的 Kelvane 建立（格式版本 " + std::to_string(found) +
           "，本程序需要版本 " + std::to_string(kServerSchemaVersion) + "），本程序无法转换它。";
}

// The register's customers and orders may be read by the logins the owner gave that right: they may read
// the totals too.
std::string readersOfTheCustomers(ServerConnection &server, bool &failed)
{
    ServerResult grantees = server.run("SELECT DISTINCT quote_ident(grantee) FROM information_schema.role_table_grants "
                                       "WHERE table_schema = current_schema() AND table_name = 'main_vexa' AND "
                                       "privilege_type = 'SELECT' AND grantee <> current_user");
    if (!grantees) {
        failed = true;
        return {};
    }
    std::string grants;
    for (int row = 0; row < PQntuples(grantees.get()); ++row)
        grants += "GRANT SELECT ON kelvane_totals TO " + std::string(PQgetvalue(grantees.get(), row, 0)) + ";\n";
    return grants;
}

// Brings a layout of version 1 up to this one: the mark "拒收营销" beside every customer, its place in the undo
// records, and the customers' totals, counted once here. Runs inside a transaction that holds the layout's
// lock; empty when it is done, else the message.
std::string upgradeFromVersion1(ServerConnection &server)
{
    bool failed = false;
    const std::string owner = firstValue(server,
                                         "SELECT pg_has_role(relowner, 'USAGE') FROM pg_class WHERE oid = "
                                         "'main_vexa'::regclass",
                                         failed);
    const std::string schema = firstValue(server, "SELECT quote_ident(current_schema())", failed);
    if (failed || schema.empty())
        return refusal("无法读取数据库服务器上客户数据库的版本：", server);
    if (owner != "t")
        return "数据库服务器上的客户数据库由较早的版本建立，要先由数据库的所有者用本程序连接一次，把它升级到本版本"
               "（每个客户的订单统计和拒收营销标记），之后每个客服才能使用。";
    std::string sql =
        "ALTER TABLE main_vexa ADD COLUMN jsyx text COLLATE \"C\";\n"
        "DROP FUNCTION IF EXISTS kelvane_record_customers() CASCADE;\n" +
        recordFunction("kelvane_record_customers", "main_vexa", kCustomerColumns, "kelvane_undo_customer") + ";\n" +
        recordTriggers("main_vexa", "kelvane_record_customers") + ";\n";
    for (const std::string &statement : totalsStatements(schema))
        sql += statement + ";\n";
    sql += countedTotals("true") + ";\n";
    sql += readersOfTheCustomers(server, failed);
    sql += "UPDATE kelvane_schema SET version = " + std::to_string(kServerSchemaVersion) + " WHERE program = 'kelvane'";
    if (failed || !server.run(sql))
        return refusal("无法升级数据库服务器上的客户数据库：", server);
    return {};
}

} // namespace

std::string upgradeServerSchema(ServerConnection &server)
{
    bool failed = false;
    if (firstValue(server, "SELECT version FROM kelvane_schema WHERE program = 'kelvane'", failed) ==
        std::to_string(kServerSchemaVersion))
        return {};
    if (!server.run("BEGIN; SELECT pg_advisory_xact_lock(" + lockArguments(kSchemaLock) + ")"))
        return refusal("无法读取数据库服务器上的表：", server);
    // Another program may have upgraded it while this one waited for the lock.
    const std::string version =
        firstValue(server, "SELECT version FROM kelvane_schema WHERE program = 'kelvane'", failed);
    std::string message;
    if (failed)
        message = refusal("无法读取数据库服务器上客户数据库的版本：", server);
    else if (version == std::to_string(kServerSchemaVersionBeforeTotals))
        message = upgradeFromVersion1(server);
    if (message.empty() && !server.run("COMMIT"))
        message = refusal("无法升级数据库服务器上的客户数据库：", server);
    if (!message.empty())
        server.run("ROLLBACK");
    return message;
}

bool serverUpgradeDue(ServerConnection &server)
{
    bool failed = false;
    return firstValue(server, "SELECT version FROM kelvane_schema WHERE program = 'kelvane'", failed) ==
           std::to_string(kServerSchemaVersionBeforeTotals);
}

std::string uniqueKeyName(const RegisterTable &table)
{
    return std::string("kelvane_") + table.name + "_" + table.key + "_key";
}

std::string uniqueKeyStatement(const RegisterTable &table)
{
    return "CREATE UNIQUE INDEX IF NOT EXISTS " + uniqueKeyName(table) + " ON " + table.name + " (" + table.key +
           ") NULLS NOT DISTINCT";
}

std::string prepareServerSchema(ServerConnection &server)
{
    if (!server.run("BEGIN; SELECT pg_advisory_xact_lock(" + lockArguments(kSchemaLock) + ")"))
        return refusal("无法读取数据库服务器上的表：", server);
    std::string message = checkOrCreate(server);
    if (message.empty() && !server.run("COMMIT"))
        message = refusal("无法在数据库服务器上建立客户数据库：", server);
    if (!message.empty())
        server.run("ROLLBACK");
    return message;
}

} // namespace kelvane
