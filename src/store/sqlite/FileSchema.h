// The layout of the register on the SQLite file, in one place: the two tables of the template data.vorn is
// made from (TemplateDatabase), the lookup indexes the program adds when it opens it, the customers' totals
// and the triggers that keep them (FileTotals), and the tables of the undo records beside them
// (FileUndoRecord). The triggers are plain SQL in the file: any SQLite program that writes the customers or
// orders keeps the totals right.
#pragma once

#include "store/backend/RegisterTables.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct sqlite3;

namespace kelvane {

class FileDatabase;

namespace FileSchema {

// The template's two tables, as the register has always had them but for the customers' last column, jsyx
// ("拒收营销": "true" when the buyer wants no marketing), which a register made before gets when it is first
// opened: ALTER TABLE writes the same CREATE TABLE text.
inline constexpr const char *kOrdersTable =
    "CREATE TABLE vexa_com (id INTEGER PRIMARY KEY UNIQUE, dm VARCHAR (50), ddh VARCHAR (45), dz TEXT, "
    "cz VARCHAR (15), qqqq DOUBLE, addtime DATETIME, spsx TEXT, wl VARCHAR (30), kddh VARCHAR (35), ww VARCHAR (50))";
inline constexpr const char *kCustomersTable =
    "CREATE TABLE main_vexa (id INTEGER PRIMARY KEY UNIQUE, qq VARCHAR (25), ww VARCHAR (50), zfb VARCHAR (35), "
    "tel VARCHAR (20), xm VARCHAR (20), yn VARCHAR (5), bs TEXT, wx VARCHAR (20), jsyx VARCHAR (5))";
// The template's settings, before its tables.
inline constexpr const char *kTemplateSettings[] = {"PRAGMA page_size=1024", "PRAGMA encoding='UTF-8'"};

// The undo records' tables, in data.vorn beside the two tables: the points (kelvane_undo_point), the
// changesets cut into chunks (kelvane_undo_chunk), the rows an order report import added, and the format of
// them all (kelvane_undo_format, one row), which the program checks before it reads or writes any of them.
// Format 1 was the earlier versions' file undo.vorn, with the same tables named undo_point, undo_chunk,
// undo_added_customer and undo_added_order and no format row.
inline constexpr int kUndoFormat = 2;
inline constexpr RecordedTable kAddedRowTables[] = {{kCustomerTable, "kelvane_undo_added_customer"},
                                                    {kOrderTable, "kelvane_undo_added_order"}};
// The format of the undo records in the file: 0 when it holds none yet (a register this version has not
// opened); nothing when that cannot be read.
std::optional<int> undoFormat(FileDatabase &db);
// Makes the tables, with the format row, unless they are there; call inside a transaction.
bool createUndoTables(FileDatabase &db);
// Inside the transaction that made them: adds the records of an earlier version's undo.vorn, attached as
// `schema`, under the same point ids. False when they could not be read.
bool copyEarlierUndoRecords(FileDatabase &db, const std::string &schema);

// The customers' column jsyx in a register made before it: whether it is there, and adding it.
bool hasNoMarketingColumn(FileDatabase &db);
bool addNoMarketingColumn(FileDatabase &db);

// What the user is told when a register of an earlier version cannot be given what this one keeps in it (a
// file that refuses writes), the reason after it; the register is then not opened.
inline constexpr const char *kUpgradeFailedText =
    "无法为本版本更新数据库（建立每个客户的订单统计和拒收营销标记），数据库没有打开：";

// Lookup indexes: whether one is there, the steps of SQLite's program for building it per row of its table,
// and the build, telling `onSteps` the steps taken as it goes.
bool indexExists(FileDatabase &db, const std::string &name);
std::int64_t indexStepsPerRow(FileDatabase &db, const std::string &createSql);
bool buildIndex(FileDatabase &db, const std::string &createSql, const std::function<void(std::int64_t steps)> &onSteps);

} // namespace FileSchema

} // namespace kelvane
