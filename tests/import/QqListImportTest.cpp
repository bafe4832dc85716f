#include "import/QqListImport.h"
#include "ImportTestSupport.h"
#include "import/RunImport.h"
#include "support/DatabaseFaults.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

ImportOutcome importQq(TestApp &app, const std::filesystem::path &file)
{
    // The file has to be queued before the import starts: runImport is given no path and gets the
    // file from the host.
    app.host.chooseNext(file);
    return runImport(app.state, app.host, ImportKind::QqList);
}

// Ordering by id returns the customers in the order the test added them, so expected rows can be
// listed in that order. storedRows joins the columns with "|", and an empty QQ number or phone
// leaves nothing between the bars.
const char *const kQqByAccount = "SELECT ww, qq, tel FROM main_vexa ORDER BY id";

} // namespace

TEST(QqListImport, writesQqNumbersToEveryCustomerWithThePhone)
{
    // Two customers share one phone, one already has a QQ number to be overwritten, one has a
    // phone that gets no number, and one has no phone at all. The last must stay untouched
    // although the list holds a pair with an empty phone.
    TestApp app;
    app.addCustomer("甲", "", "13900000001");
    app.addCustomer("乙", "", "13900000001");
    app.addCustomer("丙", "old", "13900000002");
    app.addCustomer("丁", "", "13900000009");
    app.addCustomer("无手机");

    const ImportOutcome outcome = importQq(app, importFixture("qq.txt"));

    EXPECT_EQ(storedRows(app.db(), kQqByAccount), (std::vector<std::string>{
                                                      "甲|123456|13900000001",
                                                      "乙|123456|13900000001",
                                                      "丙|654321|13900000002",
                                                      "丁||13900000009",
                                                      "无手机||",
                                                  }));
    // Header, unknown phone, the repeated pair, the empty phone and the empty QQ number count as the third;
    // the line without "----" and the blank lines are no pairs.
    const std::string last = "【QQ号】已成功导入：2个，失败：0个，不存在的手机及重复：5个。";
    // The first count is of pairs, not customers: 123456 goes to two customers and 654321 to one,
    // so three rows change but the text says 2.
    EXPECT_EQ(outcome.finalTexts, std::vector<std::string>{last});
    EXPECT_EQ(app.host.lastStatus(0), last);
    EXPECT_EQ(app.host.statusTexts().size(), 8u);
    EXPECT_EQ(app.host.listFillRequests(), 1);
    // The running state must be off again after the import, or the next one would be refused.
    EXPECT_EQ(app.state.importRunning.text(), "关");
}

TEST(QqListImport, blankLinesAndSecondImportChangeNothing)
{
    TestApp app;
    app.addCustomer("甲", "", "13900000001");
    const auto withBlanks = writeGbkFile(app.folder.path(), "a.txt", "\r\n\r\n13900000001----5555\r\n\r\n");
    const auto without = writeGbkFile(app.folder.path(), "b.txt", "13900000001----5555");

    const ImportOutcome first = importQq(app, withBlanks);
    // The second file holds the same pair with no line end. It is still read as a pair, but the
    // customer already has 5555, so it counts as a repeat.
    const ImportOutcome second = importQq(app, without);

    EXPECT_EQ(first.finalTexts[0], "【QQ号】已成功导入：1个，失败：0个，不存在的手机及重复：0个。");
    EXPECT_EQ(second.finalTexts[0], "【QQ号】已成功导入：0个，失败：0个，不存在的手机及重复：1个。");
    EXPECT_EQ(storedRows(app.db(), kQqByAccount), std::vector<std::string>{"甲|5555|13900000001"});
}

// Nothing is written and nothing refused; a file that is no GBK text is said to hold characters that were
// replaced, so the seller knows why no pair was found.
TEST(QqListImport, textWithoutPairsWritesNothing)
{
    struct Case {
        const char *name;
        std::string bytes;
        std::size_t replaced;
    };
    const Case cases[] = {
        {"empty", "", 0},
        {"no separator", "13900000001 5555\r\n13900000001,5555\r\n", 0},
        {"random bytes", std::string("\x81\x00\xff--\r-\n--", 10), 1},
    };
    for (const auto &[name, bytes, replaced] : cases) {
        TestApp app;
        app.addCustomer("甲", "1", "13");
        const auto file = app.folder.path() / "q.txt";
        ASSERT_TRUE(FileIo::writeAll(file, bytes));

        const ImportOutcome outcome = importQq(app, file);

        EXPECT_EQ(outcome.finalTexts,
                  std::vector<std::string>{"【QQ号】已成功导入：0个，失败：0个，不存在的手机及重复：0个。"})
            << name;
        EXPECT_EQ(storedRows(app.db(), kQqByAccount), std::vector<std::string>{"甲|1|13"}) << name;
        const std::vector<std::string> told = {"文件中有 " + std::to_string(replaced) +
                                               " 处文字不是有效的 GBK 编码，导入时换成了“\xEF\xBF\xBD”。"};
        EXPECT_EQ(app.host.messageTexts(), replaced ? told : std::vector<std::string>{}) << name;
    }
}

// A CR alone ends a line as CR LF and LF do, so no QQ number takes in the next line.
TEST(QqListImport, aCrAloneEndsALine)
{
    const char *const lists[] = {
        "13900000001----111\r13900000002----222\n13900000003----333\r\n",
        "手机号----QQ号\r13900000001----111\r\r13900000002----222\r13900000003----333",
    };
    for (const char *list : lists) {
        TestApp app;
        app.addCustomer("甲", "", "13900000001");
        app.addCustomer("乙", "", "13900000002");
        app.addCustomer("丙", "", "13900000003");
        const auto file = writeGbkFile(app.folder.path(), "qq.txt", list);

        const ImportOutcome outcome = importQq(app, file);

        EXPECT_EQ(storedRows(app.db(), kQqByAccount),
                  (std::vector<std::string>{"甲|111|13900000001", "乙|222|13900000002", "丙|333|13900000003"}))
            << list;
        EXPECT_EQ(outcome.result, ImportOutcome::Result::Finished);
        EXPECT_FALSE(outcome.anyFailed);
    }
}

// Notepad saves a list as "Unicode" (UTF-16 with a byte-order mark) or UTF-8 as readily as in GBK: each is
// read as what it is, with the same result.
TEST(QqListImport, aListInUtf8OrUtf16IsReadAsWhatItIs)
{
    const std::string list = "手机号----QQ号\r\n13900000001----111\r\n13900000002----222\r\n";
    struct Case {
        const char *name;
        std::string bytes;
    };
    const Case cases[] = {
        {"gbk", utf8ToGbk(list)},
        {"utf-8", list},
        {"utf-8 with its mark", "\xEF\xBB\xBF" + list},
        {"utf-16 little endian with its mark", utf16Of(list, false, true)},
        {"utf-16 big endian with its mark", utf16Of(list, true, true)},
        {"utf-16 little endian without a mark", utf16Of(list, false, false)},
        {"utf-16 big endian without a mark", utf16Of(list, true, false)},
    };
    for (const auto &[name, bytes] : cases) {
        TestApp app;
        app.addCustomer("甲", "", "13900000001");
        app.addCustomer("乙", "", "13900000002");
        const auto file = app.folder.path() / "qq.txt";
        ASSERT_TRUE(FileIo::writeAll(file, bytes));

        const ImportOutcome outcome = importQq(app, file);

        EXPECT_EQ(outcome.finalTexts,
                  std::vector<std::string>{"【QQ号】已成功导入：2个，失败：0个，不存在的手机及重复：1个。"})
            << name;
        EXPECT_EQ(storedRows(app.db(), kQqByAccount),
                  (std::vector<std::string>{"甲|111|13900000001", "乙|222|13900000002"}))
            << name;
        EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{}) << name;
    }
}

// A damaged character of a UTF-16 list is named as such, not as a GBK one.
TEST(QqListImport, aBrokenUtf16CharacterIsToldInItsEncoding)
{
    TestApp app;
    app.addCustomer("甲", "", "13900000001");
    const auto file = app.folder.path() / "qq.txt";
    // A high surrogate without its low half on a line of its own.
    ASSERT_TRUE(FileIo::writeAll(file, utf16Of("13900000001----111\r\n") + std::string("\x00\xD8\r\0\n\0", 6)));

    importQq(app, file);

    EXPECT_EQ(storedRows(app.db(), kQqByAccount), std::vector<std::string>{"甲|111|13900000001"});
    EXPECT_EQ(app.host.messageTexts(),
              std::vector<std::string>{"文件中有 1 处文字不是有效的 UTF-16 编码，导入时换成了“\xEF\xBF\xBD”。"});
}

TEST(QqListImport, quotesAndSecondSeparatorsStayOutOfTheStatement)
{
    TestApp app;
    app.addCustomer("甲", "", "139'1");
    // The eight dashes are two separators in a row. The QQ number is what stands between the first
    // and second separator of the line, so the final 9 is dropped, while the quotes and semicolons
    // are stored as ordinary text.
    const auto file = writeGbkFile(app.folder.path(), "q.txt", "139'1----88'; DROP TABLE main_vexa;--------9\r\n");

    importQq(app, file);

    EXPECT_EQ(storedRows(app.db(), kQqByAccount), std::vector<std::string>{"甲|88'; DROP TABLE main_vexa;|139'1"});
}

// Pairs of one phone far apart in the file are decided in the file's order: a pair is a repeat only
// while every customer with the phone still has its QQ number.
TEST(QqListImport, pairsOfOnePhoneCountInTheOrderOfTheFile)
{
    TestApp app;
    app.addCustomer("甲", "", "111");
    app.addCustomer("乙", "5", "111");
    app.addCustomer("丙", "7", "222");
    // In order: 111 gets 5, since one of its two customers lacks it; 222 already has 7; 111 now
    // has 5 everywhere; 333 is unknown; 111 gets 6; 222 gets 8; 111 gets 5 again. That makes four
    // written and three not. Merging the pairs by phone first would give other counts.
    const auto file =
        writeGbkFile(app.folder.path(), "qq.txt",
                     "111----5\r\n222----7\r\n111----5\r\n333----9\r\n111----6\r\n222----8\r\n111----5\r\n");

    const ImportOutcome outcome = importQq(app, file);

    EXPECT_EQ(outcome.finalTexts,
              std::vector<std::string>{"【QQ号】已成功导入：4个，失败：0个，不存在的手机及重复：3个。"});
    EXPECT_EQ(storedRows(app.db(), kQqByAccount), (std::vector<std::string>{"甲|5|111", "乙|5|111", "丙|8|222"}));
}

TEST(QqListImport, aPhoneWhoseCustomersTheDatabaseRefusesFailsAloneAndTheOthersAreWritten)
{
    TestApp app;
    app.addCustomer("甲", "", "13900000001");
    app.addCustomer("乙", "", "13900000002");
    app.addCustomer("丙", "", "13900000003");
    // The refusal covers updates of rows with the middle phone only, so the pairs before and after
    // it show whether one failure spoils its neighbours.
    ASSERT_TRUE(refuseChanges(app.db(), "refuse", "UPDATE", "main_vexa", "new.tel = '13900000002'"));
    const auto file =
        writeGbkFile(app.folder.path(), "qq.txt", "13900000001----111\r\n13900000002----222\r\n13900000003----333\r\n");

    const ImportOutcome outcome = importQq(app, file);

    EXPECT_EQ(storedRows(app.db(), kQqByAccount), (std::vector<std::string>{
                                                      "甲|111|13900000001",
                                                      "乙||13900000002",
                                                      "丙|333|13900000003",
                                                  }));
    EXPECT_EQ(outcome.finalTexts,
              std::vector<std::string>{"【QQ号】已成功导入：2个，失败：1个，不存在的手机及重复：0个。"});
}

TEST(QqListImport, databaseFailingMidImportLosesNothingAndStoresNothingTwice)
{
    TestApp app;
    std::string list;
    for (int i = 0; i < 30; ++i) {
        // The literal is too large for a 32-bit int and so has a wider type, which keeps the sum
        // from overflowing.
        const std::string phone = std::to_string(13900000100 + i);
        app.addCustomer("买家" + std::to_string(i), "", phone);
        list += phone + "----" + std::to_string(7000 + i) + "\r\n";
    }
    const auto file = writeGbkFile(app.folder.path(), "qq.txt", list);
    ReadOnlyAfterHost host(app.db(), 25);
    // The one hour limit is far longer than the test runs, so batches end by their count of ten
    // and the committed number is predictable.
    const BatchLimits batchesOf10{10, std::chrono::hours(1)};

    const ImportOutcome first = importQqList(app.state, host, file, batchesOf10);

    // Two batches of ten pairs were committed; the third failed and nothing after it could be written.
    EXPECT_EQ(first.finalTexts,
              std::vector<std::string>{"【QQ号】已成功导入：20个，失败：10个，不存在的手机及重复：0个。"});
    EXPECT_EQ(storedRows(app.db(), "SELECT count(*) FROM main_vexa WHERE qq<>''"), std::vector<std::string>{"20"});

    // Both imports use the same database, so writing must be allowed again before the second one
    // can succeed.
    ASSERT_TRUE(refuseWrites(app.db(), false));
    ScriptedHost healthy;
    const ImportOutcome second = importQqList(app.state, healthy, file, batchesOf10);

    // The same file can simply be imported again: the 20 committed pairs are now repeats and only
    // the 10 failed ones are written.
    EXPECT_EQ(second.finalTexts,
              std::vector<std::string>{"【QQ号】已成功导入：10个，失败：0个，不存在的手机及重复：20个。"});
    // Each number must have reached its own customer. substr from position 3 skips the two
    // characters 买家, so 买家7 must hold 7007.
    EXPECT_EQ(
        storedRows(app.db(),
                   "SELECT count(*) FROM main_vexa WHERE CAST(qq AS INTEGER) = 7000 + CAST(substr(ww, 3) AS INTEGER)"),
        std::vector<std::string>{"30"});
}

// Customers imported from a masked report share "138****1234" with strangers: a pair with a masked phone
// would give them all one buyer's QQ number. It is skipped, counted with the phones nobody has, and said.
TEST(QqListImport, aMaskedPhoneMatchesNobody)
{
    TestApp app;
    app.addCustomer("甲", "", "138****1234");
    app.addCustomer("乙", "", "138****1234");
    app.addCustomer("丙", "", "13900000003");
    const auto file = writeGbkFile(app.folder.path(), "qq.txt",
                                   "138****1234----5555\r\n13900000003----6666\r\n"
                                   "139\xEF\xBC\x8A\xEF\xBC\x8A\xEF\xBC\x8A\xEF\xBC\x8A"
                                   "0003----7777\r\n");

    const ImportOutcome outcome = importQq(app, file);

    EXPECT_EQ(storedRows(app.db(), kQqByAccount),
              (std::vector<std::string>{"甲||138****1234", "乙||138****1234", "丙|6666|13900000003"}));
    const std::string last = "【QQ号】已成功导入：1个，失败：0个，不存在的手机及重复：2个。"
                             "其中2行的手机号带*号，对应不到客户，已跳过。";
    EXPECT_EQ(outcome.finalTexts, std::vector<std::string>{last});
    EXPECT_EQ(app.host.lastStatus(0), last);
}
