// The SQL that differs between the file and the server, one function per construct: a caller writes its
// statement with these parts and gets the same rows from either database.
#pragma once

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

    // Whether a statement the database refuses gives up the whole transaction under way, as on the server,
    // rather than only itself, as on the file.
    bool failedStatementEndsTransaction() const { return server_; }

private:
    explicit SqlDialect(bool server) : server_(server) {}
    bool server_;
};

} // namespace kelvane
