// An undo killed at every moment of its work, inside its commit too, and the data folder then moved, as a
// seller moves or copies the program's folder: the program started in the new place finds the register
// exactly as it was before the undo or as the undo left it, its undo record saying the same, and nothing of
// SQLite's journals left behind.
#include "customers/UndoHistory.h"
#include "import/RunImport.h"
#include "store/Statement.h"
#include "store/disk/FileIo.h"
#include "support/KillingVfs.h"
#include "support/TestDatabase.h"
#include "text/GbkCodec.h"

#include <gtest/gtest.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

constexpr int kCustomers = 3000;

std::string storedRows(CustomerDatabase &db)
{
    std::string rows;
    Statement query(db, "SELECT * FROM main_vexa ORDER BY id");
    while (query.step() == Statement::Step::Row) {
        for (int column = 0; column < query.columnCount(); ++column)
            rows += (query.isNull(column) ? std::string("NULL") : query.text(column)) + "|";
        rows += "\n";
    }
    return rows;
}

// The register and its undo record as the program started on `home` finds them.
struct Found {
    bool opened = false;
    std::string rows;
    bool undone = false; // the newest change is marked as taken back
};

Found startOn(const std::filesystem::path &home)
{
    AppState state;
    state.paths = AppPaths{home};
    ScriptedHost host;
    Found found;
    if (!openDatabaseAtStart(state, host))
        return found;
    found.opened = true;
    found.rows = storedRows(state.database);
    const auto points = listUndoPoints(state.database);
    found.undone = !points.empty() && !points.back().undoneTime.empty();
    state.database.close();
    return found;
}

// The program started on `home` and "撤销" (or "重做") answered 是; true when it took the change back (put
// it back).
bool revertOn(const std::filesystem::path &home, UndoStep step)
{
    AppState state;
    state.paths = AppPaths{home};
    ScriptedHost host;
    const bool done = openDatabaseAtStart(state, host) &&
                      (step == UndoStep::Undo ? undoLastChange(state, host) : redoLastUndo(state, host));
    state.database.close();
    return done;
}

void copyFolder(const std::filesystem::path &from, const std::filesystem::path &to)
{
    std::filesystem::remove_all(to);
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

// SQLite's files beside the register whose names hold `part`: "-journal", or "-mj" for the super-journal of
// a commit of several files.
std::vector<std::string> filesNamed(const std::filesystem::path &folder, const std::string &part)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = FileIo::pathToUtf8(entry.path().filename());
        if (name.find(part) != std::string::npos)
            names.push_back(name);
    }
    return names;
}

} // namespace

TEST(KilledUndo, anUndoKilledInItsCommitAndTheFolderMovedLeavesTheRegisterAndItsRecordAgreeing)
{
    SKIP_ON_SERVER("program to kill on this machine");
    TestApp app;
    std::string list = "手机号----QQ号\r\n";
    {
        Transaction filling(app.db());
        Statement customer(app.db(), "INSERT INTO main_vexa (ww, tel) VALUES (?, ?)");
        for (int i = 0; i < kCustomers; ++i) {
            const std::string phone = std::to_string(13900000000LL + i);
            ASSERT_TRUE(customer.run({"买家" + std::to_string(i), phone}));
            list += phone + "----" + std::to_string(100000 + i) + "\r\n";
        }
        ASSERT_TRUE(filling.commit());
    }
    const std::string beforeImport = storedRows(app.db());
    const auto file = app.folder.path() / "qq.txt";
    ASSERT_TRUE(FileIo::writeAll(file, utf8ToGbk(list)));
    app.host.chooseNext(file);
    ASSERT_EQ(runImport(app.state, app.host, ImportKind::QqList).result, ImportOutcome::Result::Finished);
    const std::string imported = storedRows(app.db());
    ASSERT_NE(imported, beforeImport);
    app.db().close();
    const std::filesystem::path pristine = app.folder.path();

    const TempFolder work;
    const std::filesystem::path home = work.path() / "home", moved = work.path() / "elsewhere" / "home";
    copyFolder(pristine, home);
    const KilledRun whole = runKilledAtChange(0, [&] { revertOn(home, UndoStep::Undo); });
    ASSERT_FALSE(whole.killed);
    ASSERT_GT(whole.changes, 0);

    int killedBefore = 0;
    for (const std::int64_t moment : killMoments(whole.changes, 6, 30)) {
        SCOPED_TRACE(moment);
        copyFolder(pristine, home);
        ASSERT_TRUE(runKilledAtChange(moment, [&] { revertOn(home, UndoStep::Undo); }).killed);
        std::filesystem::remove_all(moved);
        std::filesystem::create_directories(moved.parent_path());
        std::filesystem::rename(home, moved);

        const Found found = startOn(moved);

        ASSERT_TRUE(found.opened);
        EXPECT_EQ(filesNamed(moved / "data", "-mj"), std::vector<std::string>{});
        if (found.rows == imported) {
            ++killedBefore;
            EXPECT_FALSE(found.undone) << "the record says undone, the register does not";
            ASSERT_TRUE(revertOn(moved, UndoStep::Undo));
            EXPECT_TRUE(startOn(moved).rows == beforeImport);
        } else {
            ASSERT_TRUE(found.rows == beforeImport) << "neither before nor after the undo";
            EXPECT_TRUE(found.undone) << "the register is undone, the record says not";
            // Put back, the change is there again.
            ASSERT_TRUE(revertOn(moved, UndoStep::Redo));
            EXPECT_TRUE(startOn(moved).rows == imported);
        }
        // A journal left by the kill, which was not hot, goes with the next change.
        EXPECT_EQ(filesNamed(moved / "data", "-journal"), std::vector<std::string>{});
    }
    EXPECT_GT(killedBefore, 0);
}
