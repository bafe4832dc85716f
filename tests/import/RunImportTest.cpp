// Work that stores rows is refused, the same way everywhere, while another import holds the running state.
#include "import/RunImport.h"

#include "customers/UndoHistory.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace kelvane::test {
namespace {

TEST(RunImport, everyImportAndTheUndoAreRefusedWhileAnImportRuns)
{
    // Each entry returns true if the work was not refused. The imports report this through their
    // result and the undo through its return value, so the lambdas bring both to one bool.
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
        {"undo", [](TestApp &app) { return undoLastImport(app.state, app.host); }},
    };
    for (const auto &[name, work] : works) {
        SCOPED_TRACE(name);
        TestApp app;
        app.addCustomer("buyer");
        // Stands for the import already running. It is declared after app, so it is released
        // before the state it refers to is destroyed.
        ImportRunningState::Hold other(app.state.importRunning);

        EXPECT_FALSE(work(app));

        EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"正在导入中，请耐心等待！"});
        // The refusal must come before the file dialog, so that nobody picks a file for an import
        // that cannot start.
        EXPECT_TRUE(app.host.dialogRequests().empty());
        EXPECT_EQ(app.count("main_vexa"), 1);
        // The refused work must leave the other import's hold in place; clearing it would let a
        // further import start beside the running one.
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

} // namespace
} // namespace kelvane::test
