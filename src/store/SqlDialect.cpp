#include "store/SqlDialect.h"

namespace kelvane {

const SqlDialect &SqlDialect::file()
{
    static const SqlDialect dialect(false);
    return dialect;
}

const SqlDialect &SqlDialect::server()
{
    static const SqlDialect dialect(true);
    return dialect;
}

std::string SqlDialect::like(std::string_view column) const
{
    // The server's columns compare in the "C" collation (see ServerSchema), under which ILIKE folds the
    // case of ASCII letters alone; without ESCAPE '' a backslash would escape the next character.
    return std::string(column) + (server_ ? " ILIKE ? ESCAPE ''" : " LIKE ?");
}

std::string SqlDialect::orderTerm(std::string_view column, bool ascending) const
{
    if (!server_)
        return std::string(column) + (ascending ? " asc" : " desc");
    return std::string(column) + (ascending ? " ASC NULLS FIRST" : " DESC NULLS LAST");
}

} // namespace kelvane
