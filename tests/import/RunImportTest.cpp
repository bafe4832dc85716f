// Work that stores rows is refused, the same way everywhere, while another import holds the running state.
#include "import/RunImport.h"

#include "ImportTestSupport.h"
#include "customers/UndoHistory.h"
#include "list/ListFill.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace kelvane::test {
namespace {

TEST(RunImport, everyImportAndTheUndoAreRefusedWhileAnImportRuns)
{
    const std::pair<const char *, std::function<bool(TestApp &)>> works[] = {
        {"order report",
         [](TestApp &app) {
             return runImport(app.state, app.host, ImportKind::OrderReport).result != ImportOutcome::Result::Refused;
         }},
        {"item report",
         [](TestApp &app) {
             return runImport(app.state, app.host, ImportKind::ItemReport).result != ImportOutcome::Result::Refused;
         }},
        {"QQ list",
         [](TestApp &app) {
             return runImport(app.state, app.host, ImportKind::QqList).result != ImportOutcome::Result::Refused;
         }},
        {"customer table",
         [](TestApp &app) {
             return runImport(app.state, app.host, ImportKind::CustomerTable).result != ImportOutcome::Result::Refused;
         }},
        {"undo", [](TestApp &app) { return undoLastChange(app.state, app.host); }},
        {"redo", [](TestApp &app) { return redoLastUndo(app.state, app.host); }},
    };
    for (const auto &[name, work] : works) {
        SCOPED_TRACE(name);
        TestApp app;
        app.addCustomer("buyer");
        ImportRunningState::Hold other(app.state.importRunning);

        EXPECT_FALSE(work(app));

        EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"正在导入中，请耐心等待！"});
        EXPECT_TRUE(app.host.dialogRequests().empty());
        EXPECT_EQ(app.count("main_vexa"), 1);
        EXPECT_EQ(app.state.importRunning.text(), "开");
    }
}

TEST(RunImport, nothingIsRefusedOnceTheImportHasEnded)
{
    TestApp app;
    {
        // The hold ends with this block, and its destructor switches the state back to off.
        ImportRunningState::Hold ended(app.state.importRunning);
    }
    EXPECT_EQ(app.state.importRunning.text(), "关");
    EXPECT_FALSE(refuseWhileImporting(app.state.importRunning, app.host));
    ImportRunningState::Hold mine(app.state.importRunning);
    // Passing the hold instead of the state asks on behalf of its owner. The state is on at this
    // point, yet an import must not be refused because of its own hold.
    EXPECT_FALSE(refuseWhileImporting(mine, app.host));
    EXPECT_TRUE(app.host.messageTexts().empty());
}

// After an import the list showed the old current customer, the newest customers above the rows in view: the
// refill of every import that changes customers starts at the top, with the import's texts left in place.
TEST(RunImport, theListShowsItsTopAfterEveryImportThatRefillsIt)
{
    const std::pair<ImportKind, const char *> imports[] = {
        {ImportKind::OrderReport, "orders.csv"},
        {ImportKind::QqList, "qq.txt"},
        {ImportKind::CustomerTable, "customer-table.csv"},
    };
    for (const auto &[kind, file] : imports) {
        SCOPED_TRACE(file);
        TestApp app;
        app.addCustomer("buyer", "", "13800000000");
        ASSERT_TRUE(ListFill(app.state, app.host).ok);
        ASSERT_FALSE(ListFill(app.state, app.host).fromTop); // a refill keeps the seller's place

        app.host.chooseNext(importFixture(file));
        ASSERT_EQ(runImport(app.state, app.host, kind).result, ImportOutcome::Result::Finished);
        const std::string shown = app.host.lastStatus(1);

        const ListFillResult refill = ListFill(app.state, app.host);
        EXPECT_TRUE(refill.fromTop);
        EXPECT_FALSE(refill.newQuery);
        EXPECT_EQ(app.host.lastStatus(1), shown);
        // Later refills (a colleague's commit, an edit) keep the place again.
        EXPECT_FALSE(ListFill(app.state, app.host).fromTop);
    }
}

} // namespace
} // namespace kelvane::test
