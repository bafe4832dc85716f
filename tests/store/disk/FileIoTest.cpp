#include "store/disk/FileIo.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kelvane;
using namespace kelvane::test;

// Only a regular file is read, and a reader's limit refuses a larger one before a byte of it is read.
TEST(FileIo, readsOnlyARegularFileUpToItsLimit)
{
    TempFolder folder;
    const auto file = folder.path() / "a.txt";
    ASSERT_TRUE(FileIo::writeAll(file, "12345"));
    const auto pipe = folder.path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    EXPECT_EQ(FileIo::readFile(file, 5).bytes, "12345");
    EXPECT_EQ(FileIo::readFile(file, 4).fault, ReadFault::TooLarge);
    EXPECT_EQ(FileIo::readFile(folder.path() / "missing", 5).fault, ReadFault::Missing);
    for (const auto &notAFile : {pipe, folder.path(), std::filesystem::path("/dev/zero")})
        EXPECT_EQ(FileIo::readFile(notAFile, 5).fault, ReadFault::NotAFile) << notAFile;
    EXPECT_FALSE(FileIo::readAll(pipe).has_value());
    EXPECT_EQ(FileIo::sizeText(std::uint64_t{2} << 30), "2 GB");
    EXPECT_EQ(FileIo::sizeText(std::uint64_t{512} << 20), "512 MB");
}
