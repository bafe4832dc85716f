// The SQL that differs between the file and the server, one function per construct: a caller writes its
// statement with these parts and gets the same rows from either database.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kelvane {

class SqlDialect {
public:
    static const SqlDialect &file();
    static const SqlDialect &server();

    // "COLUMN matches the pattern ?" as SQLite's LIKE matches: "%" and "_" are wildcards, no character
    // escapes another, and only ASCII letters match without regard to case.
    std::string like(std::string_view column) const;

    // One term of an ORDER BY: NULL comes before every value, as in SQLite.
    std::string orderTerm(std::string_view column, bool ascending) const;

    // A table of the ids that one bound value holds (idListValue), named `alias`: each id as `listed_id`
    // and its place in the list as `listed_position`, so that one statement reads the rows of many ids in
    // the order given.
    std::string idListTable(std::string_view alias) const;
    std::string idListValue(std::span<const std::int64_t> ids) const;

    // Whether a statement the database refuses gives up the whole transaction under way, as on the server,
    // rather than only itself, as on the file.
    bool failedStatementEndsTransaction() const { return server_; }

    // Whether every statement travels to another program and back, so that many rows are better sent in one
    // statement (the server) than in one statement each (the file, run inside this program).
    bool statementsTravel() const { return server_; }

    // Whether other programs routinely write the same data at the same time (the agents on a server), so
    // that a long transaction would hold them up, rather than only this program's own threads (the file).
    bool sharedWhileWriting() const { return server_; }

private:
    explicit SqlDialect(bool server) : server_(server) {}
    bool server_;
};

} // namespace kelvane
