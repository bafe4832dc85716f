/*
 * Turns SQLite result codes into faults and checks how the message for each begins.
 */
#include "store/backend/DatabaseFault.h"
#include "store/sqlite/FileFault.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace kelvane;

TEST(DatabaseFault, eachCauseHasAMessageNamingIt)
{
    struct Case {
        int code;
        const char *messageStart;
    };
    // Extended codes share the message of their primary code, kept in the low byte:
    // SQLITE_READONLY_DBMOVED is 1032, and 1032 & 0xff is 8, SQLITE_READONLY.
    const Case cases[] = {
        {SQLITE_FULL, "磁盘空间不足"},
        {SQLITE_READONLY, "数据库是只读的"},
        {SQLITE_READONLY_DBMOVED, "数据库是只读的"},
        {SQLITE_BUSY, "数据库正被其他程序使用"},
        {SQLITE_LOCKED, "数据库正被其他程序使用"},
        {SQLITE_IOERR_WRITE, "读写数据库文件时出错"},
        {SQLITE_CORRUPT, "数据库文件已损坏"},
        {SQLITE_NOTADB, "数据库文件已损坏"},
        {SQLITE_NOMEM, "数据库写入失败"},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(faultMessage(faultOfCode(c.code)).starts_with(c.messageStart)) << c.code;
    // Success must give empty text, not the general write failure expected for SQLITE_NOMEM.
    EXPECT_EQ(faultMessage(faultOfCode(SQLITE_OK)), "");
}
