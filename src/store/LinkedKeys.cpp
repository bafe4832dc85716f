#include "store/LinkedKeys.h"

namespace kelvane {

namespace {

// ASCII and full-width stars.
constexpr std::string_view kStars[] = {"*", "\xEF\xBC\x8A"};

// The column as a statement names it.
std::string columnOf(std::string_view table, std::string_view column)
{
    return table.empty() ? std::string(column) : std::string(table) + "." + std::string(column);
}

// NULL for a value holding a star, else `key`. LIKE with a literal pattern means the same on both databases.
std::string unlessMasked(const std::string &column, const std::string &key)
{
    return std::string("CASE WHEN ") + column + " LIKE '%*%' OR " + column +
           " LIKE '%\xEF\xBC\x8A%' THEN NULL ELSE NULLIF(" + key + ", '') END";
}

// The phone without the spaces, tabs and hyphens it may be written with: ASCII, the ideographic space and the
// full-width hyphen.
std::string withoutSeparators(const std::string &tel)
{
    return std::string("replace(replace(replace(replace(replace(") + tel +
           ", ' ', ''), '\t', ''), '-', ''), '\xE3\x80\x80', ''), '\xEF\xBC\x8D', '')";
}

std::string phoneKey(std::string_view table)
{
    const std::string tel = columnOf(table, "tel");
    const std::string digits = withoutSeparators(tel);
    // A simple CASE computes the length once; "+86" or "86" goes only when 11 digits stay.
    const std::string key = std::string("CASE length(") + digits + ") WHEN 14 THEN CASE WHEN substr(" + digits +
                            ", 1, 3) = '+86' THEN substr(" + digits + ", 4) ELSE " + digits +
                            " END WHEN 13 THEN CASE WHEN substr(" + digits + ", 1, 2) = '86' THEN substr(" + digits +
                            ", 3) ELSE " + digits + " END ELSE " + digits + " END";
    return unlessMasked(tel, key);
}

std::string alipayKey(std::string_view table)
{
    const std::string zfb = columnOf(table, "zfb");
    // lower() changes ASCII letters alone: SQLite's always, the server's in the columns' "C" collation.
    return unlessMasked(zfb, std::string("lower(trim(") + zfb + ", ' \t\xE3\x80\x80'))");
}

} // namespace

const char *linkKindName(LinkKind kind)
{
    return kind == LinkKind::Phone ? "手机" : "支付宝";
}

std::string linkedKeySql(LinkKind kind, std::string_view table)
{
    std::string sql(1, '(');
    sql += kind == LinkKind::Phone ? phoneKey(table) : alipayKey(table);
    sql += ')';
    return sql;
}

const char *linkedKeyIndex(LinkKind kind)
{
    return kind == LinkKind::Phone ? "idx_main_vexa_linked_tel" : "idx_main_vexa_linked_zfb";
}

std::string linkedKeyIndexSql(LinkKind kind)
{
    return std::string("CREATE INDEX IF NOT EXISTS ") + linkedKeyIndex(kind) + " ON main_vexa (" + linkedKeySql(kind) +
           ")";
}

bool isMaskedValue(std::string_view value)
{
    for (const std::string_view star : kStars) {
        if (value.find(star) != std::string_view::npos)
            return true;
    }
    return false;
}

} // namespace kelvane
