// The server's words for what the program's SQL means. The program writes its statements in SQLite's SQL;
// each statement it runs on a server passes here once, when it is prepared, and comes out as PostgreSQL
// means the same (quoted texts, names and comments are left as they are):
//
//   ?  and  ?N                 $N (a plain "?" takes the number after the highest so far, as in SQLite)
//   a IS ?  /  a IS NOT ?      a IS NOT DISTINCT FROM $N  /  a IS DISTINCT FROM $N
//                              (SQLite's IS compares values, NULL included; "IS NULL" stays as it is)
//   a LIKE ?                   a ILIKE $N ESCAPE ''
//                              (SQLite's LIKE: "%" and "_" are wildcards, no character escapes another and
//                              ASCII letters alone match without regard to case, as ILIKE does in the
//                              columns' "C" collation, see ServerSchema)
//   ASC  /  DESC               ASC NULLS FIRST  /  DESC NULLS LAST (SQLite sorts NULL before every value)
//   INSERT OR FAIL             INSERT (the server's one-row inserts have written nothing before a refused row)
//   NOT INDEXED                left out (a hint to SQLite's planner; the server's planner chooses for itself)
//   PRAGMA ...                 answered here without a row: it tunes SQLite's own workings (page cache,
//                              data version), which the server has not, and its error would end the
//                              transaction under way
//
// A text it does not know is refused, with the reason: more than one statement (the file refuses those too),
// dollar quoting or any other "$", and SQLite's other conflict clauses (INSERT OR REPLACE, OR IGNORE, ...).
#pragma once

#include <string>
#include <string_view>

namespace kelvane {

struct ServerSql {
    enum class Kind {
        Statement,    // `text` is the statement for the server
        AnsweredHere, // runs and gives no row without reaching the server
        Refused,      // `text` says why
    };
    Kind kind = Kind::Refused;
    std::string text;
    int parameters = 0; // the values the statement takes: the highest placeholder number
};

ServerSql translateForServer(std::string_view sql);

} // namespace kelvane
