// A marketplace report as the sqlite3 shell's .import reads it: the same columns and rows as a plain UTF-8
// CSV, without the "=" prefixes, every cell quoted.
#pragma once

#include "import/ImportFile.h"
#include "import/ReportTable.h"
#include "store/disk/FileIo.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kelvane::bench {

// The shell's bulk equivalent of an order report import, after the report is staged with `.import` into
// temp.staged: the new customers and the new orders, each added by one INSERT ... SELECT ... WHERE NOT
// EXISTS in one transaction.
constexpr const char *kShellBulkInsert =
    "BEGIN;\n"
    "INSERT INTO main_vexa (ww, zfb, tel, xm) SELECT \"买家会员名\", \"买家支付宝账号\", \"联系手机\", "
    "\"收货人姓名\" FROM temp.staged AS s WHERE NOT EXISTS (SELECT 1 FROM main_vexa AS m WHERE m.ww = "
    "s.\"买家会员名\") GROUP BY \"买家会员名\";\n"
    "INSERT INTO vexa_com (dm, ddh, dz, cz, qqqq, addtime, wl, kddh, ww) SELECT \"店铺名称\", \"订单编号\", "
    "\"收货地址\", '', CAST(\"总金额\" AS REAL), \"订单付款时间\", \"物流公司\", \"物流单号\", \"买家会员名\" "
    "FROM temp.staged AS s WHERE NOT EXISTS (SELECT 1 FROM vexa_com AS o WHERE o.ddh = s.\"订单编号\") "
    "GROUP BY \"订单编号\";\n"
    "COMMIT;\n";

// The same, storing the same rows under the same ids as the import: each new account and order number added
// from its first row, in the order of the report. GROUP BY alone adds them in key order, so under other ids;
// in a large register that order is also the cheaper one, since consecutive inserts share index pages.
constexpr const char *kShellBulkInsertInFileOrder =
    "BEGIN;\n"
    "INSERT INTO main_vexa (ww, zfb, tel, xm) SELECT \"买家会员名\", \"买家支付宝账号\", \"联系手机\", "
    "\"收货人姓名\" FROM temp.staged AS s WHERE s.rowid IN (SELECT min(rowid) FROM temp.staged GROUP BY "
    "\"买家会员名\") AND NOT EXISTS (SELECT 1 FROM main_vexa AS m WHERE m.ww = s.\"买家会员名\") ORDER BY "
    "s.rowid;\n"
    "INSERT INTO vexa_com (dm, ddh, dz, cz, qqqq, addtime, wl, kddh, ww) SELECT \"店铺名称\", \"订单编号\", "
    "\"收货地址\", '', CAST(\"总金额\" AS REAL), \"订单付款时间\", \"物流公司\", \"物流单号\", \"买家会员名\" "
    "FROM temp.staged AS s WHERE s.rowid IN (SELECT min(rowid) FROM temp.staged GROUP BY \"订单编号\") AND "
    "NOT EXISTS (SELECT 1 FROM vexa_com AS o WHERE o.ddh = s.\"订单编号\") ORDER BY s.rowid;\n"
    "COMMIT;\n";

inline std::string csvCell(const std::string &cell)
{
    std::string quoted = "\"";
    for (char c : cell) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

inline std::string csvLine(const std::vector<std::string> &cells, std::size_t columns)
{
    std::string line;
    for (std::size_t i = 0; i < columns; ++i) {
        if (i > 0)
            line += ',';
        line += csvCell(i < cells.size() ? cells[i] : std::string());
    }
    line += '\n';
    return line;
}

inline bool writeReportCsv(const std::filesystem::path &report, const std::filesystem::path &out)
{
    const auto gbk = FileIo::readAll(report);
    if (!gbk)
        return false;
    const ReportTable table(decodeImportText(*gbk));
    const std::size_t columns = table.columnNames().size();
    std::string csv = csvLine(table.columnNames(), columns);
    std::vector<std::string> cells;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        table.readRow(row, cells);
        csv += csvLine(cells, columns);
    }
    return FileIo::writeAll(out, csv);
}

} // namespace kelvane::bench
