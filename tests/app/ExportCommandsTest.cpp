// The customer table and template menu items.
#include "AppTestSupport.h"
#include "WindowTestHost.h"

#include "../export/ExportTestSupport.h"
#include "app/CustomerListModel.h"
#include "app/ExportCommands.h"
#include "app/ImportCommands.h"
#include "app/MainWindow.h"
#include "export/ImportTemplates.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QItemSelectionModel>
#include <QTableView>

namespace kelvane::test {
namespace {

// The window uses both app and host, so it is declared last and destroyed first.
class ExportCommandsTest : public testing::Test {
protected:
    TestApp app;
    WindowTestHost host;
    MainWindow window{app.state, &host};

    // The customers are stored before the window is shown, so its first fill finds them. 甲 has an
    // order and 乙 is on the blacklist, which gives the two export lines different columns to fill.
    // The wait makes each test start with both rows in the list; if it fails, the test body is not
    // run.
    void SetUp() override
    {
        host.attach(window);
        app.addCustomer("甲", "111");
        app.addOrder("甲", "D1", 999, "2024-01-01");
        app.addCustomer("乙", "222", "", "true");
        connectImportCommands(window);
        connectExportCommands(window);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return window.customerListModel()->rowCount() == 2; }));
    }

    // Looks through all messages so far, not only the last, so that waitUntil() can poll it while
    // other messages come in.
    bool messageShown(const std::string &text)
    {
        const auto texts = host.messageTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

TEST_F(ExportCommandsTest, currentTableIsWrittenOffTheUiThreadAndTheListRefilled)
{
    const auto file = app.folder.path() / "all.csv";
    // Queued before the menu item is triggered, as the command asks for the file right away.
    host.chooseNext(file);
    // Opening the window has already asked for a fill, so only the increase can be checked.
    const int fillsBefore = host.listFillRequests();

    window.menuAction(q("导出当前的客户表"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return messageShown("导出文档成功！"); }));

    EXPECT_EQ(gbkFileText(file), std::string(kHeaderLine) + "1,222,乙,,,,,是,,,,,,,,,,\r\n" +
                                     "2,111,甲,,,,,-,,,D1,,,999,2024-01-01,,,\r\n");
    // The refill may come after the success message, so it is waited for separately.
    EXPECT_TRUE(waitUntil([&] { return host.listFillRequests() == fillsBefore + 1; }));
}

TEST_F(ExportCommandsTest, selectedRowsAreWrittenAndAnEmptySelectionIsRefused)
{
    window.menuAction(q("导出已选的客户表"))->trigger();
    EXPECT_EQ(host.messageTexts(), std::vector<std::string>{"最少选择一个记录才能操作！"});
    // The refusal comes before the file dialog, so the user isn't asked for a name in vain.
    EXPECT_TRUE(host.dialogRequests().empty());

    // Row 1 is 甲, number 2 in the list, yet its line in the file starts with 1: the export numbers
    // the lines it writes.
    window.customerList()->selectRow(1);
    const auto file = app.folder.path() / "one.csv";
    host.chooseNext(file);
    window.menuAction(q("导出已选的客户表"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return messageShown("导出文档成功！"); }));

    EXPECT_EQ(gbkFileText(file), std::string(kHeaderLine) + "1,111,甲,,,,,-,,,D1,,,999,2024-01-01,,,\r\n");
}

TEST_F(ExportCommandsTest, templatesAreWrittenToTheProgramFolderWhichOpens)
{
    window.menuAction(q("客户表模板"))->trigger();
    window.menuAction(q("QQ号模板"))->trigger();

    // The names are not ASCII, and on Windows a path built from a plain char string is read in the
    // system code page, so they are converted from UTF-8.
    const auto csv = app.folder.path() / FileIo::pathFromUtf8("导入客户表的模板.csv");
    const auto txt = app.folder.path() / FileIo::pathFromUtf8("导入QQ号的模板.txt");
    const std::string folder = FileIo::pathToUtf8(app.folder.path());
    EXPECT_EQ(host.openedTargets(), (std::vector<std::string>{folder, folder}));
    EXPECT_EQ(host.messageTexts(), (std::vector<std::string>{templateWrittenText(ImportTemplate::CustomerTable, csv),
                                                             templateWrittenText(ImportTemplate::QqList, txt)}));
    EXPECT_TRUE(std::filesystem::exists(csv));
    EXPECT_TRUE(std::filesystem::exists(txt));
}

TEST_F(ExportCommandsTest, customerTableImportRunsFromItsMenuItem)
{
    const auto file = app.folder.path() / "in.csv";
    // Encoded as GBK like an exported table, with the same header line. The QQ field is left
    // empty, so the account name alone must be enough.
    FileIo::writeAll(file, utf8ToGbk(std::string(kHeaderLine) + "1,,丙,,,,,-,\r\n"));
    host.chooseNext(file);

    window.menuAction(q("导入客户表"))->trigger();
    // The import goes on after trigger() returns, and its state reads "关" again when it is over.
    // The switch must be on before trigger() returns, or this wait would end too early.
    ASSERT_TRUE(waitUntil([&] { return app.state.importRunning.text() == "关"; }));

    EXPECT_EQ(host.dialogRequests().back().title, "打开从本软件导出的数据表");
    // Two customers from SetUp() and 丙 from the file.
    EXPECT_EQ(app.count("main_vexa"), 3);
    EXPECT_EQ(host.lastStatus(0), "【客户信息】添加成功：1个，失败：0个。更新成功：0个，失败：0个。");
}

} // namespace
} // namespace kelvane::test
