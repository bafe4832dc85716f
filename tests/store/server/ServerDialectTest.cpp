// What each statement of the program's SQL becomes on the server, construct by construct, and what the
// server's backend refuses before it reaches the server.
#include "store/server/ServerDialect.h"

#include <gtest/gtest.h>

using namespace kelvane;

namespace {

struct Translation {
    const char *sql;
    const char *server;
    int parameters;
};

} // namespace

TEST(ServerDialect, eachConstructBecomesWhatTheServerMeansByIt)
{
    const Translation cases[] = {
        // Placeholders: "?" takes the number after the highest so far, "?N" its own.
        {"SELECT 1 FROM main_vexa WHERE ww=? AND tel=?", "SELECT 1 FROM main_vexa WHERE ww=$1 AND tel=$2", 2},
        {"UPDATE main_vexa SET bs=?2 WHERE id=?1", "UPDATE main_vexa SET bs=$2 WHERE id=$1", 2},
        {"SELECT ?3, ?", "SELECT $3, $4", 4},
        // SQLite's IS between values.
        {"SELECT id FROM main_vexa WHERE ww IS ?", "SELECT id FROM main_vexa WHERE ww IS NOT DISTINCT FROM $1", 1},
        {"SELECT id FROM main_vexa WHERE ww is not ?", "SELECT id FROM main_vexa WHERE ww IS DISTINCT FROM $1", 1},
        {"SELECT id FROM main_vexa WHERE ww IS NULL AND yn IS NOT NULL",
         "SELECT id FROM main_vexa WHERE ww IS NULL AND yn IS NOT NULL", 0},
        // SQLite's LIKE.
        {"SELECT id FROM main_vexa WHERE tel LIKE ?", "SELECT id FROM main_vexa WHERE tel ILIKE $1 ESCAPE ''", 1},
        {"SELECT id FROM main_vexa WHERE tel like ?2 OR ww=?1",
         "SELECT id FROM main_vexa WHERE tel ILIKE $2 ESCAPE '' OR ww=$1", 2},
        // Where NULL sorts.
        {"SELECT * FROM main_vexa ORDER BY bs asc, id DESC",
         "SELECT * FROM main_vexa ORDER BY bs ASC NULLS FIRST, id DESC NULLS LAST", 0},
        {"SELECT * FROM main_vexa ORDER BY bs DESC NULLS FIRST", "SELECT * FROM main_vexa ORDER BY bs DESC NULLS FIRST",
         0},
        // SQLite's conflict clause and planner hint.
        {"INSERT OR FAIL INTO main_vexa (ww) VALUES (?)", "INSERT INTO main_vexa (ww) VALUES ($1)", 1},
        {"SELECT id FROM vexa_com NOT INDEXED WHERE ddh=?", "SELECT id FROM vexa_com  WHERE ddh=$1", 1},
        // Quoted texts and names and comments stay as they are, whatever they hold.
        {"SELECT '?', \"a?b\" FROM t WHERE x='it''s ? asc' -- ww IS ? ;x\n AND y=?",
         "SELECT '?', \"a?b\" FROM t WHERE x='it''s ? asc' -- ww IS ? ;x\n AND y=$1", 1},
        {"SELECT /* LIKE ? ; $1 */ 1", "SELECT /* LIKE ? ; $1 */ 1", 0},
        // A statement may end with a semicolon, and blanks or comments after it.
        {"SELECT 1; -- done", "SELECT 1; -- done", 0},
        // Words that only contain a construct's word are left alone.
        {"SELECT basc, descr, isx FROM t", "SELECT basc, descr, isx FROM t", 0},
    };
    for (const Translation &c : cases) {
        const ServerSql translated = translateForServer(c.sql);
        EXPECT_EQ(translated.kind, ServerSql::Kind::Statement) << c.sql;
        EXPECT_EQ(translated.text, c.server) << c.sql;
        EXPECT_EQ(translated.parameters, c.parameters) << c.sql;
    }
}

TEST(ServerDialect, aPragmaIsAnsweredWithoutTheServer)
{
    for (const char *sql : {"PRAGMA cache_size", "  pragma page_count", "/* size */ PRAGMA cache_size=-131072"})
        EXPECT_EQ(translateForServer(sql).kind, ServerSql::Kind::AnsweredHere) << sql;
    EXPECT_EQ(translateForServer("SELECT 'PRAGMA'").kind, ServerSql::Kind::Statement);
}

TEST(ServerDialect, whatItDoesNotKnowIsRefusedWithTheReason)
{
    struct Refusal {
        const char *sql;
        const char *reason;
    };
    const Refusal cases[] = {
        {"DELETE FROM main_vexa; DELETE FROM vexa_com", "more than one statement"},
        {"SELECT 1;SELECT 2", "more than one statement"},
        {"CREATE FUNCTION f() RETURNS int LANGUAGE sql AS $$ SELECT 1 $$", "dollar quoting"},
        {"SELECT $tag$x$tag$", "dollar quoting"},
        {"SELECT id FROM main_vexa WHERE ww=$1", "dollar quoting"},
        {"INSERT OR REPLACE INTO main_vexa (ww) VALUES (?)", "OR FAIL"},
        {"insert or ignore into main_vexa (ww) values (?)", "OR FAIL"},
    };
    for (const Refusal &c : cases) {
        const ServerSql translated = translateForServer(c.sql);
        EXPECT_EQ(translated.kind, ServerSql::Kind::Refused) << c.sql;
        EXPECT_NE(translated.text.find(c.reason), std::string::npos) << c.sql << ": " << translated.text;
    }
}
