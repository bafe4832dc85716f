// "拒收营销": the mark the editor and the bulk commands set and clear, kept beside the customer, taken back by
// "撤销" like the other bulk commands, and seen by a colleague's editor as a change.
#include "customers/BulkCommands.h"
#include "customers/CustomerEditor.h"
#include "customers/UndoHistory.h"
#include "store/Statement.h"
#include "support/OtherProgram.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// Each customer's account and mark as stored, by id.
std::vector<std::string> marks(TestApp &app)
{
    std::vector<std::string> rows;
    // A mark that is not set is shown as NULL, which keeps it apart from a stored "false" or an
    // empty text.
    Statement query(app.db(), "SELECT ww, coalesce(jsyx, 'NULL') FROM main_vexa ORDER BY id");
    while (query.step() == Statement::Step::Row)
        rows.push_back(query.text(0) + "=" + query.text(1));
    return rows;
}

// Builds the selection from the row as it is stored now, so a later change to the row does not
// reach it. A jsyx other than "true" counts as not marked.
SelectedCustomer picked(TestApp &app, std::int64_t id)
{
    Statement query(app.db(), "SELECT ww, jsyx FROM main_vexa WHERE id = ?");
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros can't be used in a function that
    // returns a value.
    EXPECT_TRUE(query.bind({id}));
    EXPECT_EQ(query.step(), Statement::Step::Row);
    SelectedCustomer customer;
    customer.id = id;
    customer.ww = query.text(0);
    customer.blacklistCell = "-";
    customer.noMarketing = query.text(1) == "true";
    return customer;
}

} // namespace

TEST(NoMarketing, theBulkCommandsSetAndClearTheMarkAndAreTakenBackByTheUndo)
{
    TestApp app;
    const std::int64_t alice = app.addCustomer("alice");
    const std::int64_t bob = app.addCustomer("bob");
    app.addCustomer("carol");

    EXPECT_TRUE(markNoMarketing(app.state, app.host, {alice, bob}, true));
    EXPECT_EQ(marks(app), (std::vector<std::string>{"alice=true", "bob=true", "carol=NULL"}));
    EXPECT_EQ(app.host.lastStatus(1), "拒收营销完成：已标记 2 个客户。");

    EXPECT_TRUE(markNoMarketing(app.state, app.host, {bob}, false));
    // Clearing puts NULL back, the same as carol, who was never marked, and does not store
    // "false".
    EXPECT_EQ(marks(app), (std::vector<std::string>{"alice=true", "bob=NULL", "carol=NULL"}));
    EXPECT_EQ(app.host.lastStatus(1), "拒收营销完成：已取消 1 个客户的标记。");

    ASSERT_TRUE(undoLastChange(app.state, app.host));
    // The undo reaches the newest command alone: bob's mark returns, and the marking of alice,
    // from the command before, stays.
    EXPECT_EQ(marks(app), (std::vector<std::string>{"alice=true", "bob=true", "carol=NULL"}));
    // The undone change remains the last in the list, since it can still be redone.
    EXPECT_EQ(listUndoPoints(app.db()).back().label, "取消拒收营销");

    EXPECT_FALSE(markNoMarketing(app.state, app.host, {}, true));
    EXPECT_EQ(app.host.messageTexts().back(), "请先选择一个客户再操作！");
}

TEST(NoMarketing, theEditorShowsAndStoresTheMark)
{
    TestApp app;
    const std::int64_t id = app.addCustomer("buyer");
    // Written by SQL, so the editor has to take the mark from stored data and not from an earlier
    // save.
    ASSERT_TRUE(app.db().execute("UPDATE main_vexa SET jsyx = 'true' WHERE id = ?", {id}));

    EditorStart start = startEditor(app.db(), kEditorModeModify, picked(app, id));
    EXPECT_TRUE(start.form.noMarketing);
    start.form.noMarketing = false;
    EXPECT_TRUE(saveCustomer(app.db(), app.host, start.session, start.form));
    EXPECT_EQ(marks(app), std::vector<std::string>{"buyer=NULL"});

    EditorForm added;
    added.ww = "newcomer";
    added.noMarketing = true;
    // A session that was not started on a customer makes the save add a row, as the second entry
    // below shows.
    EXPECT_TRUE(saveCustomer(app.db(), app.host, EditorSession{}, added));
    EXPECT_EQ(marks(app), (std::vector<std::string>{"buyer=NULL", "newcomer=true"}));
}

// A colleague marked the customer while the editor was open: the save shows it beside the agent's values.
TEST(NoMarketing, aMarkSetMeanwhileIsAChangeTheSaveShows)
{
    TestApp app;
    const std::int64_t id = app.addCustomer("buyer");
    // The editor has to start before the colleague's write, so that its session holds the unmarked
    // customer to compare with.
    EditorStart start = startEditor(app.db(), kEditorModeModify, picked(app, id));
    {
        OtherProgram other(app);
        ASSERT_TRUE(other.db().execute("UPDATE main_vexa SET jsyx = 'true' WHERE id = ?", {id}));
    }
    EXPECT_TRUE(changedSinceOpened(app.db(), start.session));
    // The agent's own change is to the remark; the form's mark is still false, while the stored
    // one is now "true".
    start.form.bs = "新备注";
    app.host.answerNext(MessageResult::No); // keeps what is stored

    EXPECT_TRUE(saveCustomer(app.db(), app.host, start.session, start.form));

    // ASSERT, because back() on an empty vector is undefined behaviour.
    ASSERT_FALSE(app.host.messageTexts().empty());
    EXPECT_NE(app.host.messageTexts().back().find("拒收营销"), std::string::npos) << app.host.messageTexts().back();
    // The save succeeds, yet the form's old false has not cleared the colleague's mark.
    EXPECT_EQ(marks(app), std::vector<std::string>{"buyer=true"});
}
