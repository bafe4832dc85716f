#include "store/UndoLog.h"
#include "store/ChangeRecord.h"
#include "store/Statement.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

std::vector<std::string> customers(CustomerDatabase &db)
{
    std::vector<std::string> rows;
    Statement query(db, "SELECT id, ww, qq FROM main_vexa ORDER BY id");
    while (query.step() == Statement::Step::Row)
        rows.push_back(query.text(0) + "|" + query.text(1) + "|" + query.text(2));
    return rows;
}

// Runs one statement in a transaction that records into `record`, and commits it.
void commitRecorded(CustomerDatabase &db, ChangeRecord &record, const std::string &sql, const SqlParams &params = {})
{
    Transaction transaction(db, &record);
    ASSERT_TRUE(transaction.active());
    ASSERT_TRUE(db.execute(sql, params)) << sql;
    ASSERT_TRUE(transaction.commit());
}

// Takes back the change an undo takes (or puts back the one a redo takes).
UndoResult revert(CustomerDatabase &db, UndoStep step)
{
    const auto points = listUndoPoints(db);
    const auto target = step == UndoStep::Undo ? undoTarget(points) : redoTarget(points);
    if (!target)
        return UndoResult::of(UndoResult::Outcome::Changed);
    return revertUndoPoint(db, target->id, step, "2026-12-16 09:00:00");
}

UndoResult::Outcome undo(CustomerDatabase &db)
{
    return revert(db, UndoStep::Undo).outcome;
}

UndoResult::Outcome redo(CustomerDatabase &db)
{
    return revert(db, UndoStep::Redo).outcome;
}

} // namespace

// Several transactions of one command are one point; the undo takes back the last first.
TEST(UndoLog, aRowChangedInSeveralTransactionsGoesBackToItsValueBeforeTheFirst)
{
    TestApp app;
    app.addCustomer("a", "100");
    app.addCustomer("b", "200");
    ChangeRecord record("导入QQ号", "2026-12-16 08:00:00");
    commitRecorded(app.db(), record, "UPDATE main_vexa SET qq='101' WHERE ww='a'");
    commitRecorded(app.db(), record, "UPDATE main_vexa SET qq='102' WHERE ww='a'");
    commitRecorded(app.db(), record, "DELETE FROM main_vexa WHERE ww='b'");
    commitRecorded(app.db(), record, "INSERT INTO main_vexa (ww, qq) VALUES ('c', '300')");
    const auto changed = customers(app.db());
    ASSERT_EQ(listUndoPoints(app.db()).size(), 1u);

    ASSERT_EQ(undo(app.db()), UndoResult::Outcome::Done);
    EXPECT_EQ(customers(app.db()), (std::vector<std::string>{"1|a|100", "2|b|200"}));
    EXPECT_EQ(listUndoPoints(app.db()).back().undoneTime, "2026-12-16 09:00:00");

    ASSERT_EQ(redo(app.db()), UndoResult::Outcome::Done);
    EXPECT_EQ(customers(app.db()), changed);
    EXPECT_EQ(listUndoPoints(app.db()).back().undoneTime, "");
}

TEST(UndoLog, aTransactionRolledBackOrChangingNothingLeavesNoPoint)
{
    TestApp app;
    app.addCustomer("a", "100");
    ChangeRecord record("批量备注", "2026-12-16 08:00:00");
    {
        Transaction transaction(app.db(), &record);
        ASSERT_TRUE(app.db().execute("UPDATE main_vexa SET bs='x'"));
    }
    commitRecorded(app.db(), record, "UPDATE main_vexa SET qq='100'");
    commitRecorded(app.db(), record, "INSERT INTO main_vexa (ww) VALUES ('gone')");
    // A record that records nothing: a change made without one.
    ChangeRecord none;
    commitRecorded(app.db(), none, "DELETE FROM main_vexa WHERE ww='gone'");

    EXPECT_EQ(listUndoPoints(app.db()).size(), 1u);
    ASSERT_EQ(undo(app.db()), UndoResult::Outcome::Conflicts);
    EXPECT_EQ(customers(app.db()), std::vector<std::string>{"1|a|100"});
}

// A change far larger than one piece of the record: every piece is read back in order.
TEST(UndoLog, aLargeChangeIsTakenBackWhole)
{
    TestApp app;
    app.addCustomer("kept");
    ChangeRecord record("导入订单报表", "2026-12-16 08:00:00");
    {
        Transaction transaction(app.db(), &record);
        Statement insert(app.db(), "INSERT INTO vexa_com (ddh, dz, ww) VALUES (?, ?, 'kept')");
        for (int i = 0; i < 20000; ++i)
            ASSERT_TRUE(insert.run({std::to_string(i), std::string(200, static_cast<char>('a' + i % 26))}));
        ASSERT_TRUE(transaction.commit());
    }
    EXPECT_EQ(app.count("vexa_com"), 20000);

    ASSERT_EQ(undo(app.db()), UndoResult::Outcome::Done);
    EXPECT_EQ(app.count("vexa_com"), 0);
    ASSERT_EQ(redo(app.db()), UndoResult::Outcome::Done);
    Statement check(app.db(), "SELECT count(DISTINCT ddh), sum(length(dz)) FROM vexa_com");
    ASSERT_EQ(check.step(), Statement::Step::Row);
    EXPECT_EQ(check.integer(0), 20000);
    EXPECT_EQ(check.integer(1), 20000 * 200);
}

TEST(UndoLog, aDamagedRecordIsRefusedAndChangesNothing)
{
    SKIP_ON_SERVER("undo records in the file that a disk can damage");
    TestApp app;
    app.addCustomer("a", "100");
    ChangeRecord record("黑白名单", "2026-12-16 08:00:00");
    commitRecorded(app.db(), record, "UPDATE main_vexa SET qq='101'");
    commitRecorded(app.db(), record, "UPDATE main_vexa SET yn='true'");
    ASSERT_TRUE(
        app.db().execute("UPDATE kelvane_undo_chunk SET bytes=? WHERE id=(SELECT max(id) FROM kelvane_undo_chunk)",
                         {std::string("\x54\x03\x01\xff\xff\xff\xff\x7f garbage")}));
    const auto before = customers(app.db());

    EXPECT_EQ(undo(app.db()), UndoResult::Outcome::Damaged);

    EXPECT_EQ(customers(app.db()), before);
    EXPECT_EQ(listUndoPoints(app.db()).back().undoneTime, "");
}

namespace {

// Every value of every order with its type, as the file holds it.
std::vector<std::string> ordersWithTypes(CustomerDatabase &db)
{
    std::vector<std::string> rows;
    Statement query(db, "SELECT id, ddh, ww, dz, typeof(qqqq), qqqq, typeof(addtime), addtime, spsx IS NULL FROM "
                        "vexa_com ORDER BY id");
    while (query.step() == Statement::Step::Row) {
        std::string row;
        for (int column = 0; column < query.columnCount(); ++column)
            row += (column ? "|" : "") + query.text(column);
        rows.push_back(row);
    }
    return rows;
}

} // namespace

// The order report only adds rows: its record is a copy of them, taken back and added again exactly, with
// the ids and the types of the values they had.
TEST(UndoLog, aCommandThatOnlyAddsRowsIsTakenBackAndDoneAgainFromItsRows)
{
    TestApp app;
    app.addCustomer("kept", "1");
    app.addOrder("kept", "OLD", 5);
    const auto customersBefore = customers(app.db());
    const auto ordersBefore = ordersWithTypes(app.db());
    ChangeRecord record("导入订单报表", "2026-12-16 08:00:00", ChangeRecord::Change::AddsRowsOnly);
    commitRecorded(app.db(), record, "INSERT INTO main_vexa (ww, zfb) VALUES ('o''brien', NULL)");
    commitRecorded(app.db(), record,
                   "INSERT INTO vexa_com (ddh, ww, dz, qqqq, addtime) VALUES ('N1', 'o''brien', '', 58.0, "
                   "'2024-01-01 10:00:00'), ('N2', 'kept', '台北市 \"一\" 号', 12.5, '20240101')");
    commitRecorded(app.db(), record, "INSERT INTO main_vexa (ww) VALUES ('新客户')");
    const auto customersAfter = customers(app.db());
    const auto ordersAfter = ordersWithTypes(app.db());
    ASSERT_EQ(listUndoPoints(app.db()).size(), 1u);
    if (!app.server) {
        Statement kept(app.db(), "SELECT (SELECT count(*) FROM kelvane_undo_added_customer), (SELECT count(*) FROM "
                                 "kelvane_undo_added_order), (SELECT count(*) FROM kelvane_undo_chunk)");
        ASSERT_EQ(kept.step(), Statement::Step::Row);
        EXPECT_EQ(kept.integer(0), 2);
        EXPECT_EQ(kept.integer(1), 2);
        EXPECT_EQ(kept.integer(2), 0) << "no changeset beside the rows";
    }

    ASSERT_EQ(undo(app.db()), UndoResult::Outcome::Done);
    EXPECT_EQ(customers(app.db()), customersBefore);
    EXPECT_EQ(ordersWithTypes(app.db()), ordersBefore);

    ASSERT_EQ(redo(app.db()), UndoResult::Outcome::Done);
    EXPECT_EQ(customers(app.db()), customersAfter);
    EXPECT_EQ(ordersWithTypes(app.db()), ordersAfter);
    EXPECT_EQ(listUndoPoints(app.db()).back().undoneTime, "");
}

// A row the command added and another program changed since stays; so does the row of another program that
// took a freed id before the redo, which is told apart. Each time nothing changes.
TEST(UndoLog, addedRowsChangedOrWhoseIdIsTakenMakeTheUndoRefuse)
{
    TestApp app;
    app.addCustomer("kept");
    ChangeRecord record("导入订单报表", "2026-12-16 08:00:00", ChangeRecord::Change::AddsRowsOnly);
    commitRecorded(app.db(), record, "INSERT INTO main_vexa (ww) VALUES ('a'), ('b')");
    ChangeRecord none;
    commitRecorded(app.db(), none, "UPDATE main_vexa SET bs='已联系' WHERE ww='b'");
    const auto edited = customers(app.db());

    const UndoResult refused = revert(app.db(), UndoStep::Undo);
    EXPECT_EQ(refused.outcome, UndoResult::Outcome::Conflicts);
    EXPECT_EQ(refused.conflicts, 1);
    EXPECT_EQ(customers(app.db()), edited);

    commitRecorded(app.db(), none, "UPDATE main_vexa SET bs=NULL WHERE ww='b'");
    ASSERT_EQ(undo(app.db()), UndoResult::Outcome::Done);
    EXPECT_EQ(customers(app.db()), std::vector<std::string>{"1|kept|"});
    commitRecorded(app.db(), none, "INSERT INTO main_vexa (ww) VALUES ('shell')");
    const auto taken = customers(app.db());
    ASSERT_EQ(taken, (std::vector<std::string>{"1|kept|", "2|shell|"}));

    const UndoResult blocked = revert(app.db(), UndoStep::Redo);
    EXPECT_EQ(blocked.outcome, UndoResult::Outcome::Conflicts);
    EXPECT_EQ(blocked.conflicts, 0);
    EXPECT_EQ(blocked.idsTaken, 1);
    EXPECT_EQ(customers(app.db()), taken);
    EXPECT_NE(listUndoPoints(app.db()).back().undoneTime, "");
}

// An earlier version kept a change it had undone beside a newer one made after it (it could only ever undo or
// redo the newest). Nothing can put such a change back: it goes before an undo, and the redo after that undo
// puts back what the undo took.
TEST(UndoLog, anUndoneChangeOlderThanOneInPlaceIsNeverPutBack)
{
    TestApp app;
    app.addCustomer("a", "100");
    ChangeRecord first("导入QQ号", "2026-12-16 08:00:00");
    commitRecorded(app.db(), first, "UPDATE main_vexa SET qq='101' WHERE ww='a'");
    ChangeRecord second("批量备注", "2026-12-16 08:01:00");
    commitRecorded(app.db(), second, "UPDATE main_vexa SET bs='已联系' WHERE ww='a'");
    ASSERT_EQ(undo(app.db()), UndoResult::Outcome::Done);
    // The earlier version's next change, a point made after the undone one.
    const char *point = app.server
                            ? "INSERT INTO kelvane_undo_point (id, label, time) VALUES "
                              "(nextval('kelvane_undo_point_id'), '黑白名单', '2026-12-16 08:02:00')"
                            : "INSERT INTO kelvane_undo_point (label, time) VALUES ('黑白名单', '2026-12-16 08:02:00')";
    ASSERT_TRUE(app.db().execute(point));

    ASSERT_EQ(undo(app.db()), UndoResult::Outcome::Done);
    std::vector<std::string> labels;
    for (const UndoPoint &kept : listUndoPoints(app.db()))
        labels.push_back(kept.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"导入QQ号", "黑白名单"}));
    ASSERT_EQ(redoTarget(listUndoPoints(app.db()))->label, "黑白名单");
    ASSERT_EQ(redo(app.db()), UndoResult::Outcome::Done);
    EXPECT_EQ(customers(app.db()), std::vector<std::string>{"1|a|101"});
}
