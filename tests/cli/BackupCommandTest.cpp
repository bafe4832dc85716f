#include "store/FileIo.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string quoted(const std::filesystem::path &path)
{
    return "'" + FileIo::pathToUtf8(path) + "'";
}

CliRun runBackup(const TempFolder &scratch, const std::filesystem::path &home, const std::vector<std::string> &args)
{
    std::string command = std::string(KELVANE_CLI_PATH) + " --home " + quoted(home) + " backup";
    for (const std::string &arg : args)
        command += " " + quoted(FileIo::pathFromUtf8(arg));
    command += " >" + quoted(scratch.path() / "out") + " 2>" + quoted(scratch.path() / "err");
    const int status = std::system(command.c_str());
    CliRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = FileIo::readAll(scratch.path() / "out").value_or("");
    run.err = FileIo::readAll(scratch.path() / "err").value_or("");
    return run;
}

} // namespace

TEST(BackupCommand, copiesTheDatabaseAndReportsOnStandardError)
{
    TestApp app;
    app.addCustomer("buyer");
    app.db().close();
    TempFolder scratch;
    const auto target = scratch.path() / "备份";

    const CliRun run = runBackup(scratch, app.folder.path(), {FileIo::pathToUtf8(target)});

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "数据库备份成功！！！\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(FileIo::readAll(scratch.path() / "备份.vorn"), FileIo::readAll(app.state.paths.databaseFile()));
    // The backup folder is made only for a backup that goes there.
    EXPECT_FALSE(std::filesystem::exists(app.folder.path() / FileIo::pathFromUtf8("数据库备份")));
}

TEST(BackupCommand, failureAndUsageGiveTheirExitCodes)
{
    TestApp app;
    app.db().close();
    TempFolder scratch;

    const CliRun failed = runBackup(scratch, app.folder.path(), {FileIo::pathToUtf8(scratch.path() / "no/x.vorn")});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.err.rfind("数据库备份失败！", 0), 0u) << failed.err;

    const CliRun usage = runBackup(scratch, app.folder.path(), {});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_NE(usage.err.find("backup FILE"), std::string::npos);
}
