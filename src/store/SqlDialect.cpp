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

std::string SqlDialect::idListTable(std::string_view alias) const
{
    const std::string name(alias);
    if (!server_)
        return "(SELECT key AS listed_position, value AS listed_id FROM json_each(?)) AS " + name;
    return "unnest(CAST(? AS bigint[])) WITH ORDINALITY AS " + name + " (listed_id, listed_position)";
}

std::string SqlDialect::idListValue(std::span<const std::int64_t> ids) const
{
    // A JSON array for the file, an array literal for the server.
    std::string text(1, server_ ? '{' : '[');
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            text += ',';
        text += std::to_string(ids[i]);
    }
    text += server_ ? '}' : ']';
    return text;
}

} // namespace kelvane
