#include "import/ImportFile.h"
#include "ImportTestSupport.h"
#include "import/RunImport.h"
#include "store/IniFile.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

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
    const auto folder = app.folder.path() / FileIo::pathFromUtf8("报表");
    std::filesystem::create_directories(folder);
    const auto file = folder / FileIo::pathFromUtf8("订单.csv");
    std::filesystem::copy_file(importFixture("orders.csv"), file);

    app.host.chooseNext(file);
    runImport(app.state, app.host, ImportKind::OrderReport);
    runImport(app.state, app.host, ImportKind::QqList);

    EXPECT_EQ(IniFile::read(app.state.paths.settingsFile(), "客户管理", "最后导入"), FileIo::pathToUtf8(file));
    EXPECT_NE(FileIo::readAll(app.state.paths.settingsFile())->find(utf8ToGbk("最后导入=")), std::string::npos);
    const auto requests = app.host.dialogRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].initialFolder, folder);
}

TEST(ImportFile, aRememberedFolderIsUsedAsItIs)
{
    TestApp app;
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

TEST(ImportFile, decodingInSlicesGivesTheSameTextAsAtOnce)
{
    // Long enough for several slices, with characters of two and four bytes across every slice border.
    std::string utf8;
    for (int i = 0; utf8.size() < 5'000'000; ++i)
        utf8 += "订单" + std::to_string(i) + (i % 7 ? "，𠀀" : "\r\n") + "a\"b,=";
    const std::string gbk = utf8ToGbk(utf8);
    EXPECT_EQ(decodeImportText(gbk), utf8);
}
