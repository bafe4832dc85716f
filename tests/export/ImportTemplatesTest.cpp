/*
 * Checks the two template files a user can save, fill in and import again: their exact text, the
 * notice that follows, and that an unchanged template goes through the real import.
 * runTemplateCommand writes the file into the program folder and reports through the scripted
 * host; the import tests then hand the same file to runImport with chooseNext. The template has to
 * be written before it is imported, and its example lines have to keep to the format the importers
 * read.
 */
#include "export/ImportTemplates.h"
#include "ExportTestSupport.h"
#include "import/ImportTestSupport.h"
#include "import/RunImport.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// The names are Chinese and held as UTF-8, which a path built straight from a char string would
// misread on Windows.
std::filesystem::path templatePath(TestApp &app, const char *name)
{
    return app.folder.path() / FileIo::pathFromUtf8(name);
}

} // namespace

TEST(ImportTemplates, customerTemplateIsTheHeaderAndOneExampleLine)
{
    TestApp app;

    EXPECT_TRUE(runTemplateCommand(app.state.paths, app.host, ImportTemplate::CustomerTable));

    const auto file = templatePath(app, "导入客户表的模板.csv");
    // Compared after decoding from GBK. The example line fills the header's fields except 所在城市,
    // which stays empty between the address and the amount.
    EXPECT_EQ(gbkFileText(file),
              std::string(kHeaderLine) +
                  "1,12345678,张小明,zhangxiaoming@example.com,13800000000,张小明,zxm2016,-,测试内容,"
                  "星光 小店,123456789,浙江省杭州市西湖区,,999,2016/11/2,永久,顺丰快递,789789789789\r\n");
    // The folder opens, and the notice says where the file is and how it comes back in.
    EXPECT_EQ(app.host.openedTargets(), std::vector<std::string>{FileIo::pathToUtf8(app.folder.path())});
    EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"客户表模板已保存到：\r\n" + FileIo::pathToUtf8(file) +
                                                                "\r\n\r\n填写后请用“导入客户表”导入。"});
}

TEST(ImportTemplates, qqTemplateHasNoLineEndAfterItsLastPair)
{
    TestApp app;

    EXPECT_TRUE(runTemplateCommand(app.state.paths, app.host, ImportTemplate::QqList));

    const auto file = templatePath(app, "导入QQ号的模板.txt");
    EXPECT_EQ(FileIo::readAll(file), utf8ToGbk("手机号----QQ号\r\n13900000000----123456\r\n13800000000----12345678"));
    EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"QQ号模板已保存到：\r\n" + FileIo::pathToUtf8(file) +
                                                                "\r\n\r\n填写后请用“导入QQ号”导入。"});
}

TEST(ImportTemplates, choosingATemplateAgainReplacesTheUsersChanges)
{
    TestApp app;
    const auto file = templatePath(app, "导入QQ号的模板.txt");
    // A changed file under the template's name is put in place first; the command must overwrite
    // it whole, neither keeping it nor refusing.
    FileIo::writeAll(file, "changed by the user");

    runTemplateCommand(app.state.paths, app.host, ImportTemplate::QqList);

    EXPECT_EQ(FileIo::readAll(file), utf8ToGbk(templateText(ImportTemplate::QqList)));
}

TEST(ImportTemplates, customerTemplateImportsOneCustomerAndOneOrder)
{
    TestApp app;
    runTemplateCommand(app.state.paths, app.host, ImportTemplate::CustomerTable);
    app.host.chooseNext(templatePath(app, "导入客户表的模板.csv"));

    const ImportOutcome outcome = runImport(app.state, app.host, ImportKind::CustomerTable);

    EXPECT_EQ(outcome.finalTexts,
              (std::vector<std::string>{"【客户信息】添加成功：1个，失败：0个。更新成功：0个，失败：0个。",
                                        "【订单信息】添加成功：1个，失败：0个。更新成功：0个，失败：0个。"}));
    EXPECT_EQ(storedRows(app.db(), "SELECT ww, yn, bs FROM main_vexa"),
              std::vector<std::string>{"张小明|false|测试内容"});
    // The date 2016/11/2 is stored with padded parts as 2016-11-02, and the amount 999 comes back
    // as a real number, 999.0.
    EXPECT_EQ(storedRows(app.db(), "SELECT ddh, qqqq, addtime, kddh, ww FROM vexa_com"),
              std::vector<std::string>{"123456789|999.0|2016-11-02|789789789789|张小明"});
}

TEST(ImportTemplates, qqTemplateMatchesNobodyUnlessTheyHaveTheExamplePhone)
{
    TestApp app;
    app.addCustomer("甲", "", "13900000000");
    app.addCustomer("乙", "", "13700000000");
    runTemplateCommand(app.state.paths, app.host, ImportTemplate::QqList);
    app.host.chooseNext(templatePath(app, "导入QQ号的模板.txt"));

    const ImportOutcome outcome = runImport(app.state, app.host, ImportKind::QqList);

    // The file has three lines: the pair with 13900000000 finds 甲, while the heading and the pair
    // with 13800000000 find no customer, which makes the 2.
    EXPECT_EQ(outcome.finalTexts,
              std::vector<std::string>{"【QQ号】已成功导入：1个，失败：0个，不存在的手机及重复：2个。"});
    EXPECT_EQ(storedRows(app.db(), "SELECT ww, qq FROM main_vexa ORDER BY id"),
              (std::vector<std::string>{"甲|123456", "乙|"}));
}

TEST(ImportTemplates, unwritableFolderShowsWhy)
{
    TestApp app;
    // A plain file stands where the folder should be, so writing below it fails whatever rights
    // the tests run with.
    AppPaths paths{app.folder.path() / "a-file"};
    FileIo::writeAll(paths.programFolder, "x");

    EXPECT_FALSE(runTemplateCommand(paths, app.host, ImportTemplate::CustomerTable));

    EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"模板文件写入失败：文件夹不存在。"});
    EXPECT_TRUE(app.host.openedTargets().empty());
}
