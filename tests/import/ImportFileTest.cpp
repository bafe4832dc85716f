#include "import/ImportFile.h"
#include "ImportTestSupport.h"
#include "import/RunImport.h"
#include "state/RememberedFolder.h"
#include "store/disk/IniFile.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kelvane;
using namespace kelvane::test;

TEST(ImportFile, eachKindAsksWithItsOwnDialog)
{
    struct Case {
        ImportKind kind;
        const char *title;
        const char *filter;
        const char *extension;
    };
    const Case cases[] = {
        {ImportKind::OrderReport, "打开订单报表", "*.csv|*.csv", ".csv"},
        {ImportKind::ItemReport, "打开宝贝报表", "*.csv|*.csv", ".csv"},
        {ImportKind::QqList, "打开QQ号码文档", "*.txt|*.txt", ".txt"},
    };
    for (const auto &c : cases) {
        // A new app for each kind, so no earlier choice is remembered and the initial folder below
        // is empty.
        TestApp app;
        runImport(app.state, app.host, c.kind);
        const auto requests = app.host.dialogRequests();
        ASSERT_EQ(requests.size(), 1u) << c.title;
        EXPECT_EQ(requests[0].title, c.title);
        EXPECT_EQ(requests[0].filter, c.filter);
        EXPECT_EQ(requests[0].defaultExtension, c.extension);
        EXPECT_EQ(requests[0].initialFolder, std::filesystem::path()) << c.title;
    }
}

TEST(ImportFile, theChosenFileIsRememberedAndTheNextDialogStartsInItsFolder)
{
    TestApp app;
    // Folder and file have Chinese names, so the path's way through the settings file and back is
    // tested for encoding too.
    const auto folder = app.folder.path() / FileIo::pathFromUtf8("报表");
    std::filesystem::create_directories(folder);
    const auto file = folder / FileIo::pathFromUtf8("订单.csv");
    std::filesystem::copy_file(importFixture("orders.csv"), file);

    app.host.chooseNext(file);
    runImport(app.state, app.host, ImportKind::OrderReport);
    // Another kind than before: the remembered place is shared by the kinds. No file is queued, as
    // only the dialog request matters.
    runImport(app.state, app.host, ImportKind::QqList);

    EXPECT_EQ(IniFile::read(app.state.paths.settingsFile(), "客户管理", "最后导入"), FileIo::pathToUtf8(file));
    // Searches the raw bytes, because reading through IniFile alone would not show that the key is
    // stored in GBK.
    EXPECT_NE(FileIo::readAll(app.state.paths.settingsFile())->find(utf8ToGbk("最后导入=")), std::string::npos);
    const auto requests = app.host.dialogRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].initialFolder, folder);
}

TEST(ImportFile, aRememberedFolderIsUsedAsItIs)
{
    TestApp app;
    // The stored path is a folder here, so it must come back whole and not be cut to its parent.
    IniFile::write(app.state.paths.settingsFile(), "客户管理", "最后导入", FileIo::pathToUtf8(app.folder.path()));
    EXPECT_EQ(rememberedFolder(app.state.paths), app.folder.path());
}

TEST(ImportFile, anUnreadableFileIsReported)
{
    TestApp app;
    app.host.chooseNext(app.folder.path() / "missing.csv");
    const ImportOutcome outcome = runImport(app.state, app.host, ImportKind::OrderReport);
    EXPECT_EQ(outcome.result, ImportOutcome::Result::Refused);
    EXPECT_EQ(app.host.messageTexts(),
              std::vector<std::string>{"文件读取失败，请检查文件是否存在或正被其他程序使用！"});
}

// A report or table saved as UTF-8 or UTF-16 by another program is named as such, with how to save it as
// the GBK the import reads, instead of being taken for a file of another kind; nothing is stored.
TEST(ImportFile, aFileSavedInUtf8OrUtf16SaysWhatItIsInsteadOfAskingForTheRightFile)
{
    struct Kind {
        ImportKind kind;
        const char *fixture;
        const char *name;
    };
    const Kind kinds[] = {
        {ImportKind::OrderReport, "orders.csv", "订单报表"},
        {ImportKind::ItemReport, "items.csv", "宝贝报表"},
        {ImportKind::CustomerTable, "customer-table.csv", "客户表"},
    };
    for (const auto &[kind, fixture, name] : kinds) {
        const std::string utf8 = gbkToUtf8(FileIo::readAll(importFixture(fixture)).value());
        const std::pair<std::string, std::string> encodings[] = {
            {"UTF-8", utf8},
            {"UTF-8", "\xEF\xBB\xBF" + utf8},
            {"UTF-16", utf16Of(utf8, false, true)},
            {"UTF-16", utf16Of(utf8, true, true)},
            {"UTF-16", utf16Of(utf8, false, false)},
        };
        for (const auto &[encoding, bytes] : encodings) {
            TestApp app;
            app.addCustomer("留着");
            const auto file = app.folder.path() / "file.csv";
            ASSERT_TRUE(FileIo::writeAll(file, bytes));
            app.host.chooseNext(file);

            const ImportOutcome outcome = runImport(app.state, app.host, kind);

            EXPECT_EQ(outcome.result, ImportOutcome::Result::Refused) << fixture << " " << encoding;
            EXPECT_EQ(app.host.messageTexts(),
                      std::vector<std::string>{std::string("这个") + name + "是 " + encoding +
                                               " 编码的，本软件只能导入 GBK 编码的" + name +
                                               "。\r\n\r\n请用 Excel 或 WPS 打开它，另存为“CSV（逗号分隔）”后再导入。"})
                << fixture << " " << encoding;
            EXPECT_EQ(storedRows(app.db(), "SELECT ww FROM main_vexa"), std::vector<std::string>{"留着"});
            EXPECT_EQ(app.count("vexa_com"), 0);
        }
    }
}

// A pipe would make the read wait for a writer that never comes, a device never ends and a file beyond any
// real report would fill the memory: each is refused at once, unread, with its reason, and nothing changes.
TEST(ImportFile, whatIsNoRegularFileOrTooLargeIsRefusedUnread)
{
    TestApp app;
    app.addCustomer("留着");
    const auto pipe = app.folder.path() / "pipe.csv";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto huge = app.folder.path() / "huge.csv";
    const auto hugeList = app.folder.path() / "huge.txt";
    {
        const std::string header = utf8ToGbk("\"订单编号\",\"买家会员名\",\"买家支付宝账号\",\"商品属性\"\r\n");
        ASSERT_TRUE(FileIo::writeAll(huge, header));
        ASSERT_TRUE(FileIo::writeAll(hugeList, "13900000001----1\r\n"));
    }
    // Sparse: as large as it says, without the disk space.
    std::filesystem::resize_file(huge, kMaxReportBytes + 1);
    std::filesystem::resize_file(hugeList, kMaxQqListBytes + 1);
    const std::string notAFile = "所选的不是普通文件（而是文件夹、管道或设备），无法导入！";
    struct Case {
        ImportKind kind;
        std::filesystem::path file;
        std::string message;
    };
    const Case cases[] = {
        {ImportKind::OrderReport, pipe, notAFile},
        {ImportKind::ItemReport, pipe, notAFile},
        {ImportKind::QqList, pipe, notAFile},
        {ImportKind::CustomerTable, pipe, notAFile},
        {ImportKind::OrderReport, "/dev/zero", notAFile},
        {ImportKind::QqList, "/dev/urandom", notAFile},
        {ImportKind::CustomerTable, app.folder.path(), notAFile},
        {ImportKind::OrderReport, huge, "文件超过了 2 GB，不像是订单报表，无法导入！"},
        {ImportKind::ItemReport, huge, "文件超过了 2 GB，不像是宝贝报表，无法导入！"},
        {ImportKind::CustomerTable, huge, "文件超过了 2 GB，不像是客户表，无法导入！"},
        {ImportKind::QqList, hugeList, "文件超过了 512 MB，不像是QQ号码文档，无法导入！"},
    };
    for (const auto &[kind, file, message] : cases) {
        app.host.chooseNext(file);

        const ImportOutcome outcome = runImport(app.state, app.host, kind);

        EXPECT_EQ(outcome.result, ImportOutcome::Result::Refused) << file;
        EXPECT_EQ(app.host.messageTexts().back(), message) << file;
        EXPECT_EQ(app.state.importRunning.text(), "") << file;
    }
    EXPECT_EQ(app.host.messages().size(), std::size(cases));
    EXPECT_EQ(storedRows(app.db(), "SELECT ww, qq FROM main_vexa"), std::vector<std::string>{"留着|"});
}

TEST(ImportFile, decodingInSlicesGivesTheSameTextAsAtOnce)
{
    // Long enough for several slices, with characters of two and four bytes across every slice border.
    std::string utf8;
    // The growing number shifts the characters against the slice borders: i = 0 gives "订单0", a
    // line break and the tail, i = 1 gives "订单1，𠀀" and the tail.
    for (int i = 0; utf8.size() < 5'000'000; ++i)
        utf8 += "订单" + std::to_string(i) + (i % 7 ? "，𠀀" : "\r\n") + "a\"b,=";
    const std::string gbk = utf8ToGbk(utf8);
    EXPECT_EQ(decodeImportText(gbk), utf8);
}

TEST(ImportFile, readingInSlicesGivesTheTextAndMarkerOfTheWholeFile)
{
    TempFolder folder;
    // Bytes that no decoder should change: invalid sequences, a lead byte at the end, a four-byte form.
    const std::string awkward = "\x81\x0a\xff\x80" + utf8ToGbk("𠀀，订单编号") + "\x81";
    const std::string reportHeader = utf8ToGbk("\"订单编号\",\"买家会员名\",\"买家支付宝账号\"\r\n");
    struct Case {
        const char *name;
        std::string gbk;
        ImportKind kind;
    };
    const Case cases[] = {
        {"report", FileIo::readAll(importFixture("orders.csv")).value(), ImportKind::OrderReport},
        {"marker across slices", std::string(5, 'x') + reportHeader + awkward, ImportKind::OrderReport},
        {"no marker", awkward + awkward, ImportKind::OrderReport},
        {"no line end", std::string(40, '\xb6'), ImportKind::ItemReport},
        {"qq list", FileIo::readAll(importFixture("qq.txt")).value(), ImportKind::QqList},
        {"empty", "", ImportKind::OrderReport},
    };
    for (const Case &c : cases) {
        const auto file = folder.path() / "file.csv";
        ASSERT_TRUE(FileIo::writeAll(file, c.gbk));
        for (const std::size_t slice : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{1} << 20}) {
            const auto text = readImportTextAsUtf8(file, c.kind, slice);
            ASSERT_EQ(text.fault, ReadFault::None) << c.name;
            EXPECT_EQ(text.utf8, decodeImportText(c.gbk)) << c.name << ", slices of " << slice;
            EXPECT_EQ(text.hasMarker, HasMarker(c.gbk, c.kind)) << c.name << ", slices of " << slice;
        }
    }
    EXPECT_EQ(readImportTextAsUtf8(folder.path() / "missing.csv", ImportKind::OrderReport).fault, ReadFault::Missing);
    EXPECT_EQ(readImportTextAsUtf8(folder.path(), ImportKind::OrderReport).fault, ReadFault::NotAFile);
}
