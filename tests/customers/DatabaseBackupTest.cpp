/*
 * Checks that a database backup holds what the register holds, and that a failed or cancelled one
 * leaves existing files as they were. Most cases queue a target path in app.host, call
 * backupDatabase() and then look at the files, the dialog request and the messages. The register
 * may be a local file or live on a server, so registerContent() and backupContent() describe both
 * sides in the same form, and the tests compare those two strings. The case with a second writing
 * thread calls copyDatabaseTo() directly and opens the copies afterwards.
 */
#include "customers/DatabaseBackup.h"
#include "store/RecordSet.h"
#include "store/Statement.h"
#include "store/disk/FileIo.h"
#include "store/sqlite/FileSchema.h"
#include "support/FileMode.h"
#include "support/FileSizeLimit.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// Only builds the path and creates nothing, so tests can use it to check whether the folder
// exists. The name is not ASCII and therefore goes through pathFromUtf8().
std::filesystem::path backupFolderOf(TestApp &app)
{
    return app.folder.path() / FileIo::pathFromUtf8("数据库备份");
}

// A file that cannot be read gives a marker instead of an empty string, so it is not mistaken for
// an empty file.
std::string bytesOf(const std::filesystem::path &file)
{
    return FileIo::readAll(file).value_or("<unreadable>");
}

// Every row of both tables, in id order, one line per row.
std::string rowsOf(CustomerDatabase &db)
{
    std::string rows;
    for (const char *table : {"main_vexa", "vexa_com"}) {
        // Sorting by id gives both sides the same sequence, whatever order the two databases
        // return their rows in.
        Statement query(db, std::string("SELECT * FROM ") + table + " ORDER BY id");
        while (query.step() == Statement::Step::Row) {
            rows += table;
            // NULL is written as a word, so that a backup turning NULL into an empty text shows up
            // as a difference.
            for (int i = 0; i < query.columnCount(); ++i)
                rows += "|" + (query.isNull(i) ? std::string("NULL") : query.text(i));
            rows += "\n";
        }
    }
    return rows;
}

// What a backup of the register must hold: the file's bytes; a server's rows in the template's tables.
std::string registerContent(TestApp &app)
{
    // With a local file the backup must be the same byte for byte, so the raw contents are
    // compared and no query is needed.
    if (!app.server)
        return bytesOf(app.state.paths.databaseFile());
    // Must have the same layout as the string built by backupContent(): page size, the SQL of the
    // orders table, that of the customers table, a line break, then the rows. A change to one
    // function needs the same change in the other.
    return std::string("1024|") + FileSchema::kOrdersTable + "|" + FileSchema::kCustomersTable + "\n" +
           rowsOf(app.db());
}

// What a backup file holds, in the same terms.
std::string backupContent(TestApp &app, const std::filesystem::path &file)
{
    if (!app.server)
        return bytesOf(file);
    CustomerDatabase backup;
    // A marker that no register content equals, so a backup that cannot be opened fails the
    // comparison.
    if (!backup.open(file))
        return "<no database>";
    Statement pageSize(backup, "PRAGMA page_size");
    // Sorting by rowid lists the tables in the order they were created, which has to be orders
    // before customers to match registerContent().
    Statement tables(backup, "SELECT sql FROM sqlite_master WHERE type='table' ORDER BY rowid");
    std::string content = pageSize.step() == Statement::Step::Row ? pageSize.text(0) : "?";
    while (tables.step() == Statement::Step::Row)
        content += "|" + tables.text(0);
    return content + "\n" + rowsOf(backup);
}

} // namespace

TEST(DatabaseBackup, firstBackupCreatesTheFolderAndCopiesTheFileExactly)
{
    TestApp app;
    app.addCustomer("buyer");
    app.addOrder("buyer", "D1", 9.9);
    const auto target = backupFolderOf(app) / "mine.vorn";
    // The answer must be queued before the call, because the dialog is opened and answered inside
    // backupDatabase().
    app.host.chooseNext(target);

    // The date is passed in, so the suggested file name checked below does not depend on the day
    // the test runs.
    EXPECT_TRUE(backupDatabase(app.state, app.host, "2026-12-15"));

    ASSERT_EQ(app.host.dialogRequests().size(), 1u);
    const FileDialogRequest request = app.host.dialogRequests()[0];
    EXPECT_EQ(request.title, "备份为");
    EXPECT_EQ(request.filter, "Kelvane数据库|*.vorn");
    EXPECT_EQ(request.defaultExtension, ".vorn");
    EXPECT_EQ(request.initialFolder, backupFolderOf(app));
    EXPECT_EQ(request.initialName, "客户信息管理_2026-12-15");
    EXPECT_TRUE(request.makeInitialFolder);
    EXPECT_TRUE(std::filesystem::is_directory(backupFolderOf(app)));
    EXPECT_EQ(backupContent(app, target), registerContent(app));
    ASSERT_EQ(app.host.messages().size(), 1u);
    EXPECT_EQ(app.host.messages()[0].text, "数据库备份成功！！！");
    EXPECT_EQ(app.host.messages()[0].caption, "恭喜");
    // The bar followed the copy to its whole size and was hidden at the end.
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(target));
    using Step = std::pair<std::int64_t, std::int64_t>;
    EXPECT_EQ(app.host.progressSteps(), (std::vector<Step>{{size, size}, {0, 0}}));
}

TEST(DatabaseBackup, extensionIsAddedOnceAndNeverDoubled)
{
    struct Case {
        const char *chosen;
        const char *written;
    };
    // Only the end of the name counts, and case is ignored: ".VORN" is kept as typed,
    // "备份.vorn.old" gets the extension because ".vorn" is not last, and a name already ending in
    // it twice is left alone.
    const Case cases[] = {
        {"备份", "备份.vorn"},          {"备份.vorn", "备份.vorn"},
        {"备份.VORN", "备份.VORN"},     {"备份.vorn.old", "备份.vorn.old.vorn"},
        {"a.vorn.vorn", "a.vorn.vorn"},
    };
    for (const Case &c : cases) {
        TestApp app;
        app.host.chooseNext(app.folder.path() / FileIo::pathFromUtf8(c.chosen));
        EXPECT_TRUE(backupDatabase(app.state, app.host, "2026-01-02"));
        EXPECT_TRUE(std::filesystem::exists(app.folder.path() / FileIo::pathFromUtf8(c.written))) << c.chosen;
    }
}

TEST(DatabaseBackup, cancelledDialogWritesAndShowsNothing)
{
    TestApp app;
    // No path was queued, which the host treats as a cancelled dialog. The backup folder must not
    // be left behind by it.
    EXPECT_FALSE(backupDatabase(app.state, app.host, "2026-12-15"));
    EXPECT_TRUE(app.host.messages().empty());
    EXPECT_FALSE(std::filesystem::exists(backupFolderOf(app)));
}

TEST(DatabaseBackup, aBackupElsewhereNeedsNoBackupFolderAndClearsLeftoversOfKilledBackups)
{
    TestApp app;
    // The backup folder cannot be made: a file stands where it would go.
    ASSERT_TRUE(FileIo::writeAll(backupFolderOf(app), "not a folder"));
    const auto elsewhere = app.folder.path() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    // The leftover has another name than the backup being made, so the cleaning covers the
    // target's folder and not just the target's own ".part" file. "notes.txt.part" lacks the
    // ".vorn" before ".part" and must stay.
    ASSERT_TRUE(FileIo::writeAll(elsewhere / "killed.vorn.part", "half a copy"));
    ASSERT_TRUE(FileIo::writeAll(elsewhere / "notes.txt.part", "not ours"));
    app.host.chooseNext(elsewhere / "b.vorn");

    EXPECT_TRUE(backupDatabase(app.state, app.host, "2026-12-15"));

    EXPECT_EQ(backupContent(app, elsewhere / "b.vorn"), registerContent(app));
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "killed.vorn.part"));
    EXPECT_TRUE(std::filesystem::exists(elsewhere / "notes.txt.part"));

    // Into the backup folder itself, the message names the folder that could not be made.
    app.host.chooseNext(backupFolderOf(app) / "c.vorn");
    // The file standing in for the folder is still there, so the same obstacle that did not matter
    // for a target elsewhere now makes the backup fail.
    EXPECT_FALSE(backupDatabase(app.state, app.host, "2026-12-15"));
    // The last message is taken because the successful backup above has already left one.
    EXPECT_EQ(app.host.messageTexts().back(),
              "数据库备份失败！\r\n无法创建文件夹：" + FileIo::pathToUtf8(backupFolderOf(app)));
}

TEST(DatabaseBackup, existingBackupIsReplaced)
{
    TestApp app;
    const auto target = app.folder.path() / "old.vorn";
    ASSERT_TRUE(FileIo::writeAll(target, "an older backup"));
    app.addCustomer("new buyer");
    app.host.chooseNext(target);
    EXPECT_TRUE(backupDatabase(app.state, app.host, "2026-12-15"));
    EXPECT_EQ(backupContent(app, target), registerContent(app));
}

// A backup holds every customer: a new one is its owner's alone, one it replaces keeps its mode, and a link
// (to a backup disk, say) stays a link with the backup in the file it points to.
TEST(DatabaseBackup, aNewBackupIsPrivateAReplacedOneKeepsItsModeAndALinkIsWrittenThrough)
{
    TestApp app;
    app.addCustomer("buyer");
    const auto fresh = app.folder.path() / "fresh.vorn";
    const auto kept = app.folder.path() / "kept.vorn";
    ASSERT_TRUE(FileIo::writeAll(kept, "older backup"));
    // 0640 differs from the 0600 a new backup gets, so a replacement created with the mode of a
    // new file would be noticed.
    ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
    std::filesystem::create_directory(app.folder.path() / "disk");
    const auto linked = app.folder.path() / "disk" / "backup.vorn";
    ASSERT_TRUE(FileIo::writeAll(linked, "older backup"));
    std::filesystem::create_symlink(linked, app.folder.path() / "link.vorn");

    for (const auto &target : {fresh, kept, app.folder.path() / "link.vorn"}) {
        app.host.chooseNext(target);
        EXPECT_TRUE(backupDatabase(app.state, app.host, "2026-12-15")) << target;
    }

    // Read once after all three backups, since making a backup must not change the register.
    const std::string database = registerContent(app);
    EXPECT_EQ(backupContent(app, fresh), database);
    EXPECT_EQ(modeOf(fresh), 0600u);
    EXPECT_EQ(backupContent(app, kept), database);
    EXPECT_EQ(modeOf(kept), 0640u);
    // Read through the real path, not the link, to show that the data reached the file on the
    // other side.
    EXPECT_EQ(backupContent(app, linked), database);
    // Renaming a finished copy over the link would have turned it into a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(app.folder.path() / "link.vorn"));
}

TEST(DatabaseBackup, failedCopyShowsWhyAndChangesNothing)
{
    struct Case {
        const char *name;
        // Sets up the obstacle and returns the path the user is to choose. It runs once the
        // customer is stored, as one case removes the database file.
        std::function<std::filesystem::path(TestApp &)> prepare;
        // Only the beginning of the message is compared, because a path may follow it.
        const char *reasonStart;
        bool fileOnly; // about data.vorn, which a server has not
    };
    const std::vector<Case> cases = {
        {"missing folder", [](TestApp &app) { return app.folder.path() / "no such folder" / "b.vorn"; },
         "数据库备份失败！\r\n无法写入文件：", false},
        {"target is a folder",
         [](TestApp &app) {
             // The folder's name already ends in ".vorn", so no extension is added and the target
             // really is the folder.
             std::filesystem::create_directories(app.folder.path() / "taken.vorn");
             return app.folder.path() / "taken.vorn";
         },
         "数据库备份失败！\r\n无法写入文件：", false},
        {"the database itself", [](TestApp &app) { return app.state.paths.databaseFile(); },
         "数据库备份失败！\r\n不能备份到数据库文件本身", true},
        {"missing database file",
         [](TestApp &app) {
             std::filesystem::remove(app.state.paths.databaseFile());
             return app.folder.path() / "b.vorn";
         },
         "数据库备份失败！\r\n找不到数据库文件：", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestApp app;
        // On a server there is no database file to overwrite or to miss, so these two cases do not
        // apply.
        if (c.fileOnly && app.server)
            continue;
        app.addCustomer("buyer");
        const std::filesystem::path target = c.prepare(app);
        app.host.chooseNext(target);

        EXPECT_FALSE(backupDatabase(app.state, app.host, "2026-12-15"));

        ASSERT_EQ(app.host.messages().size(), 1u);
        // rfind() with position 0 can match only at the very start, so this tests for a prefix.
        EXPECT_EQ(app.host.messages()[0].text.rfind(c.reasonStart, 0), 0u) << app.host.messages()[0].text;
        EXPECT_EQ(app.host.messages()[0].caption, "lumora提醒您：");
        // A backup that fails must not leave a file under the chosen name, not even a partial one.
        EXPECT_FALSE(std::filesystem::exists(app.folder.path() / "b.vorn"));
        EXPECT_EQ(app.count("main_vexa"), 1);
    }
}

TEST(DatabaseBackup, aWriteThatFailsKeepsTheOldBackup)
{
    TestApp app;
    for (int i = 0; i < 50; ++i)
        app.addCustomer("buyer" + std::to_string(i));
    const auto target = app.folder.path() / "old.vorn";
    ASSERT_TRUE(FileIo::writeAll(target, "older backup"));
    app.host.chooseNext(target);

    // Declared outside the block so that the checks run after the limit is lifted. It starts as
    // true, so the test passes only if the call really returned false.
    bool backedUp = true;
    {
        // No file may grow past 1 KB, as on a full disk; this stops root as well.
        FileSizeLimit limit(1024);
        backedUp = backupDatabase(app.state, app.host, "2026-12-15");
    }

    EXPECT_FALSE(backedUp);
    // The old content is plain text and not a database, so the raw bytes are compared even when
    // the register is on a server.
    EXPECT_EQ(bytesOf(target), "older backup");
    ASSERT_EQ(app.host.messages().size(), 1u);
    EXPECT_EQ(app.host.messages()[0].text.rfind("数据库备份失败！", 0), 0u);
}

TEST(DatabaseBackup, copyTakenWhileAnotherThreadWritesIsAConsistentDatabase)
{
    TestApp app;
    // Written by this thread and read by the writer, so it has to be atomic.
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // A new buyer name per round ties one buyer to one transaction. The 50 orders of a round
        // must match the 50 in the query below, which finds transactions that were copied in part.
        for (int i = 0; !stop; ++i) {
            Transaction batch(app.db());
            for (int j = 0; j < 50; ++j)
                app.addOrder("buyer" + std::to_string(i), "D" + std::to_string(i) + "-" + std::to_string(j), j);
            batch.commit();
        }
    });
    std::vector<std::filesystem::path> copies;
    for (int i = 0; i < 10; ++i) {
        copies.push_back(app.folder.path() / ("copy" + std::to_string(i) + ".vorn"));
        // EXPECT and not ASSERT: an early return here would destroy a thread that has not been
        // joined, and that ends the whole program.
        EXPECT_TRUE(copyDatabaseTo(app.state, copies.back()).ok);
        // Gives the writer time to commit between copies, so that they catch the database in
        // different states.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop = true;
    // The writer uses app and stop by reference and must be finished before they go out of scope.
    writer.join();

    for (const auto &copy : copies) {
        CustomerDatabase backup;
        ASSERT_TRUE(backup.open(copy));
        auto check = backup.openRecordSet("PRAGMA integrity_check");
        ASSERT_TRUE(check && check->next());
        // The record set counts its columns from 1, while Statement above counts from 0.
        EXPECT_EQ(check->text(1), "ok");
        // Whole transactions only: every buyer has all 50 orders or none.
        auto partial = backup.openRecordSet("SELECT count(*) FROM (SELECT ww FROM vexa_com GROUP BY ww "
                                            "HAVING count(*) <> 50)");
        ASSERT_TRUE(partial && partial->next());
        // The query counts buyers with a number of orders other than 50. A copy holding 30 of a
        // buyer's orders would give 1, while a copy taken before the first commit gives 0 and is
        // fine too.
        EXPECT_EQ(partial->integer(1), 0);
    }
}

TEST(DatabaseBackup, defaultNameAndToday)
{
    EXPECT_EQ(defaultBackupName("2026-12-15"), "客户信息管理_2026-12-15");
    // The value changes daily, so only the shape is checked: ten characters with dashes after the
    // fourth and the seventh, as in 2026-12-15.
    const std::string today = todayText();
    ASSERT_EQ(today.size(), 10u);
    EXPECT_EQ(today[4], '-');
    EXPECT_EQ(today[7], '-');
}
