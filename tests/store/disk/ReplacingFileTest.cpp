#include "store/disk/ReplacingFile.h"
#include "store/disk/FileIo.h"
#include "support/FileMode.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// Sets the process's umask while it lives.
class Umask {
public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }
    Umask(const Umask &) = delete;
    Umask &operator=(const Umask &) = delete;

private:
    mode_t old_;
};

} // namespace

// A file another user must not read stays so when it is replaced; one others may read stays readable.
TEST(ReplacingFile, aReplacedFileKeepsItsModeAndANewOneGetsTheAccessAskedFor)
{
    TempFolder folder;
    const Umask umask(022);
    for (const mode_t mode : {0600, 0640, 0664}) {
        const auto file = folder.path() / ("kept" + std::to_string(mode));
        ASSERT_TRUE(FileIo::writeAll(file, "old"));
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        for (const NewFileAccess access : {NewFileAccess::Private, NewFileAccess::Shared}) {
            EXPECT_EQ(writeReplacing(file, "new", access), "");
            EXPECT_EQ(modeOf(file), mode);
            EXPECT_EQ(FileIo::readAll(file), "new");
        }
    }
    EXPECT_EQ(writeReplacing(folder.path() / "private", "x", NewFileAccess::Private), "");
    EXPECT_EQ(modeOf(folder.path() / "private"), 0600u);
    EXPECT_EQ(writeReplacing(folder.path() / "shared", "x", NewFileAccess::Shared), "");
    EXPECT_EQ(modeOf(folder.path() / "shared"), 0644u);

    // A temporary file a killed write left behind does not lend its mode to a new private file.
    ASSERT_TRUE(FileIo::writeAll(folder.path() / "left.part", "half"));
    ASSERT_EQ(::chmod((folder.path() / "left.part").c_str(), 0666), 0);
    EXPECT_EQ(writeReplacing(folder.path() / "left", "x", NewFileAccess::Private), "");
    EXPECT_EQ(modeOf(folder.path() / "left"), 0600u);
}

// The file a link points to gets the bytes, and the link stays a link, also over a chain of links and a link
// to a file not made yet. Links that go round in a circle are refused with a reason.
TEST(ReplacingFile, aSymbolicLinkIsWrittenThroughAndStays)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.path() / "real");
    const auto target = folder.path() / "real" / "table.csv";
    ASSERT_TRUE(FileIo::writeAll(target, "old"));
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    std::filesystem::create_symlink("real/table.csv", folder.path() / "link.csv");
    std::filesystem::create_symlink(folder.path() / "link.csv", folder.path() / "chain.csv");
    std::filesystem::create_symlink("real/new.csv", folder.path() / "dangling.csv");
    std::filesystem::create_symlink("loop-b", folder.path() / "loop-a");
    std::filesystem::create_symlink("loop-a", folder.path() / "loop-b");

    EXPECT_EQ(writeReplacing(folder.path() / "link.csv", "new", NewFileAccess::Private), "");
    EXPECT_EQ(FileIo::readAll(target), "new");
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_EQ(writeReplacing(folder.path() / "chain.csv", "newer", NewFileAccess::Private), "");
    EXPECT_EQ(FileIo::readAll(target), "newer");
    EXPECT_EQ(writeReplacing(folder.path() / "dangling.csv", "made", NewFileAccess::Private), "");
    EXPECT_EQ(FileIo::readAll(folder.path() / "real" / "new.csv"), "made");
    EXPECT_EQ(writeReplacing(folder.path() / "loop-a", "x", NewFileAccess::Private), "符号链接绕成了圈");

    for (const char *link : {"link.csv", "chain.csv", "dangling.csv"}) {
        EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / link)) << link;
    }
    EXPECT_EQ(
        std::vector<std::filesystem::path>(std::filesystem::directory_iterator(folder.path() / "real"), {}).size(),
        2u); // no temporary file left
}

// A full disk is known when the bytes are written, not only when the file is put in place: write() says so
// at once, nothing is put in place and the old file keeps its bytes.
TEST(ReplacingFile, aWriteThatFailsIsReportedAtOnceAndKeepsTheOldFile)
{
    TempFolder folder;
    const auto file = folder.path() / "table.csv";
    ASSERT_TRUE(FileIo::writeAll(file, "old"));
    bool written = true;
    std::string failure;
    bool committed = true;
    {
        const FileSizeLimit limit(1024);
        ReplacingFile out(file, NewFileAccess::Private);
        written = out.write(std::string(4096, 'x'));
        failure = out.failure();
        committed = out.commit();
    }

    EXPECT_FALSE(written);
    EXPECT_EQ(failure, "文件超过了磁盘允许的大小");
    EXPECT_FALSE(committed);
    EXPECT_EQ(FileIo::readAll(file), "old");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "table.csv.part"));
}

TEST(ReplacingFile, whatIsNoFileIsRefusedWithAReason)
{
    TempFolder folder;
    ASSERT_TRUE(FileIo::writeAll(folder.path() / "a-file", "x"));
    std::filesystem::create_directory(folder.path() / "folder.csv");
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {folder.path() / "a-file" / "out.csv", "文件夹不存在"},
        {folder.path() / "missing" / "out.csv", "文件夹不存在"},
        {folder.path() / "folder.csv", "目标是一个文件夹"},
        {"/dev/null", "目标不是普通文件"},
    };
    for (const auto &[target, reason] : cases) {
        EXPECT_EQ(writeReplacing(target, "x", NewFileAccess::Private), reason) << target;
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "folder.csv"));
}
