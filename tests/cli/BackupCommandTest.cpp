#include "store/disk/FileIo.h"
#include "support/CliRun.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

CliRun runBackup(const std::filesystem::path &home, std::vector<std::string> args)
{
    args.insert(args.begin(), "backup");
    return runCliArguments(home, args);
}

} // namespace

TEST(BackupCommand, copiesTheDatabaseAndReportsOnStandardError)
{
    SKIP_ON_SERVER("database file to copy byte for byte");
    TestApp app;
    app.addCustomer("buyer");
    app.db().close();
    TempFolder scratch;
    const auto target = scratch.path() / "备份";

    const CliRun run = runBackup(app.folder.path(), {FileIo::pathToUtf8(target)});

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "数据库备份成功！！！\n");
    EXPECT_EQ(run.out, "");
    // The target was given as 备份 without an ending, so the command itself adds `.vorn`.
    EXPECT_EQ(FileIo::readAll(scratch.path() / "备份.vorn"), FileIo::readAll(app.state.paths.databaseFile()));
    // The backup folder is made only for a backup that goes there.
    EXPECT_FALSE(std::filesystem::exists(app.folder.path() / FileIo::pathFromUtf8("数据库备份")));
}

TEST(BackupCommand, failureAndUsageGiveTheirExitCodes)
{
    TestApp app;
    app.db().close();
    TempFolder scratch;

    // The folder `no` does not exist, so the copy cannot be written: exit code 1, against 2 for a
    // missing argument.
    const CliRun failed = runBackup(app.folder.path(), {FileIo::pathToUtf8(scratch.path() / "no/x.vorn")});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.err.rfind("数据库备份失败！", 0), 0u) << failed.err;

    const CliRun usage = runBackup(app.folder.path(), {});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_NE(usage.err.find("backup FILE"), std::string::npos);
}
