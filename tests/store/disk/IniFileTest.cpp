/*
 * Checks reading and writing one key of a GBK ini file on real files, in a fresh temporary folder
 * per test. FileIo lays down the raw bytes, IniFile is called with UTF-8 names and values, and the
 * answer or the bytes left on disk are compared. An empty string is the answer whenever there is
 * no value to give, so tests of a refusal also check that write() returns false and the file is
 * unchanged.
 */
#include "store/disk/IniFile.h"
#include "store/disk/FileIo.h"
#include "support/TempFolder.h"
#include "text/GbkCodec.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kelvane;
using namespace kelvane::test;

TEST(IniFile, missingFileOrKeyReadsEmpty)
{
    TempFolder folder;
    const auto file = folder.path() / "set.ini";
    EXPECT_EQ(IniFile::read(file, "客户管理", "最后导入"), "");
    // Now the file and the section exist and only the key is missing.
    ASSERT_TRUE(FileIo::writeAll(file, utf8ToGbk("[客户管理]\r\n其他=1\r\n")));
    EXPECT_EQ(IniFile::read(file, "客户管理", "最后导入"), "");
}

TEST(IniFile, roundTripIsGbkAndKeepsOtherLines)
{
    TempFolder folder;
    const auto file = folder.path() / "set.ini";
    ASSERT_TRUE(FileIo::writeAll(file, utf8ToGbk("; 注释\r\n[其他]\r\nk=v\r\n")));
    ASSERT_TRUE(IniFile::write(file, "客户管理", "最后导入", "D:\\报表\\订单.csv"));
    EXPECT_EQ(IniFile::read(file, "客户管理", "最后导入"), "D:\\报表\\订单.csv");
    ASSERT_TRUE(IniFile::write(file, "客户管理", "最后导入", "E:\\新"));
    // The first write appended the missing section at the end; the second replaced the value there
    // instead of adding another line.
    EXPECT_EQ(*FileIo::readAll(file), utf8ToGbk("; 注释\r\n[其他]\r\nk=v\r\n[客户管理]\r\n最后导入=E:\\新\r\n"));
    EXPECT_EQ(IniFile::read(file, "其他", "k"), "v");
}

TEST(IniFile, blanksAroundTheEqualsSignAreNotPartOfKeyOrValue)
{
    TempFolder folder;
    const auto file = folder.path() / "set.ini";
    // Blanks stand before and after both key and value, so trimming one side only would fail.
    ASSERT_TRUE(FileIo::writeAll(file, utf8ToGbk("[客户管理]\r\n 最后导入 \t=  D:\\报表\\订单.csv \t\r\n")));
    EXPECT_EQ(IniFile::read(file, "客户管理", "最后导入"), "D:\\报表\\订单.csv");
}

TEST(IniFile, fileInAnotherEncodingIsNeitherReadNorOverwritten)
{
    TempFolder folder;
    const auto file = folder.path() / "set.ini";
    // The length is passed because the bytes hold NULs: from a plain C string only the first three
    // of the eight would be taken.
    const std::string utf16 = std::string("\xFF\xFE[\0a\0]\0", 8);
    ASSERT_TRUE(FileIo::writeAll(file, utf16));
    EXPECT_EQ(IniFile::read(file, "客户管理", "最后导入"), "");
    EXPECT_FALSE(IniFile::write(file, "客户管理", "最后导入", "x"));
    EXPECT_EQ(*FileIo::readAll(file), utf16);
}

// A pipe in place of set.ini would make the program wait at start for a writer that never comes; a file of
// a gigabyte is no settings file. Neither is read nor replaced.
TEST(IniFile, aPipeOrAHugeFileIsNeitherReadNorReplaced)
{
    TempFolder folder;
    const auto pipe = folder.path() / "set.ini";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto huge = folder.path() / "links.ini";
    // The entry itself is readable, so only the size, 1048577 bytes, can make the answer empty.
    ASSERT_TRUE(FileIo::writeAll(huge, utf8ToGbk("[客户管理]\r\n最后导入=D:\\\r\n")));
    std::filesystem::resize_file(huge, (1 << 20) + 1); // sparse

    for (const auto &file : {pipe, huge}) {
        EXPECT_EQ(IniFile::read(file, "客户管理", "最后导入"), "") << file;
        EXPECT_FALSE(IniFile::write(file, "客户管理", "最后导入", "x")) << file;
    }
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    EXPECT_EQ(std::filesystem::file_size(huge), (1u << 20) + 1);
}
