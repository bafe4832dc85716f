/*
 * Drives the export and copy of analysis results through a ScriptedHost, which hands out prepared
 * dialog answers and records the dialogs, messages and clipboard texts it receives. An export goes
 * from the empty-selection check to the save dialog, then to the file write, and ends with one
 * message on the outcome; a copy sends the same table text to the clipboard instead. The dialog
 * answer has to be queued with chooseNext before the export is called.
 */
#include "stats/AnalysisExport.h"
#include "store/disk/FileIo.h"
#include "support/FileMode.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "text/GbkCodec.h"

#include <gtest/gtest.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// The shares fit the counts: the total is 1 + 3 + 0 = 4, which gives 25, 75 and 0 percent.
const std::vector<AnalysisResultRow> kRows = {
    {1, "河北", 1, "25.00%"}, {2, "广东", 3, "75.00%"}, {3, "香港", 0, "0.00%"}};

// An unreadable file counts as empty text, so a comparison with an expected table fails instead of
// throwing.
std::string fileText(const std::filesystem::path &file)
{
    return gbkToUtf8(FileIo::readAll(file).value_or(""));
}

} // namespace

TEST(AnalysisExport, writesTheHeaderAndOneTabSeparatedLinePerRowInGbk)
{
    TempFolder folder;
    ScriptedHost host;
    const auto file = folder.path() / "结果.xls";
    host.chooseNext(file);

    EXPECT_TRUE(exportSelectedResults(host, {kRows[1]}));

    // Raw bytes are compared, so a table left in UTF-8 would fail. The row's own number, 2, is not
    // exported.
    EXPECT_EQ(FileIo::readAll(file), utf8ToGbk("项目名称\t数量\t比例\r\n广东\t3\t75.00%\r\n"));
    ASSERT_EQ(host.dialogRequests().size(), 1u);
    EXPECT_EQ(host.dialogRequests()[0].title, "导出分析结果，请选择保存的位置");
    EXPECT_EQ(host.dialogRequests()[0].filter, "EXCEL表格|*.xls");
    EXPECT_EQ(host.dialogRequests()[0].defaultExtension, ".xls");
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].text, "导出表格成功！");
    EXPECT_EQ(host.messages()[0].caption, "lumora提醒您：");
}

TEST(AnalysisExport, theHeaderIsTheSameWhateverTheRowsAndRowsKeepTheirOrder)
{
    TempFolder folder;
    ScriptedHost host;
    host.chooseNext(folder.path() / "a.xls");
    ASSERT_TRUE(exportSelectedResults(host, kRows));
    EXPECT_EQ(fileText(folder.path() / "a.xls"),
              "项目名称\t数量\t比例\r\n河北\t1\t25.00%\r\n广东\t3\t75.00%\r\n香港\t0\t0.00%\r\n");
}

TEST(AnalysisExport, aTabInAKeywordCannotSplitItsCell)
{
    // A tab separates cells, so the one inside the keyword becomes a space and the line keeps its
    // three cells.
    EXPECT_EQ(analysisTableText({{1, "A\tB", 2, "100.00%"}}), "项目名称\t数量\t比例\r\nA B\t2\t100.00%\r\n");
}

TEST(AnalysisExport, noSelectedRowIsRefusedAndNothingIsAsked)
{
    ScriptedHost host;
    EXPECT_FALSE(exportSelectedResults(host, {}));
    EXPECT_EQ(host.messageTexts(), (std::vector<std::string>{"最少选择一个记录才能操作！"}));
    EXPECT_TRUE(host.dialogRequests().empty());
}

TEST(AnalysisExport, aCancelledDialogWritesNothingAndSaysNothing)
{
    ScriptedHost host;
    host.chooseNext(std::nullopt);
    EXPECT_FALSE(exportSelectedResults(host, kRows));
    EXPECT_TRUE(host.messages().empty());
}

TEST(AnalysisExport, aNewFileIsTheOwnersAloneAndAReplacedOneKeepsItsMode)
{
    TempFolder folder;
    const auto fresh = folder.path() / "new.xls";
    const auto kept = folder.path() / "kept.xls";
    ASSERT_TRUE(FileIo::writeAll(kept, "old"));
    // Setting the mode explicitly makes the starting point independent of the umask.
    ASSERT_EQ(::chmod(kept.c_str(), 0644), 0);

    ASSERT_TRUE(writeAnalysisExport(fresh, kRows));
    ASSERT_TRUE(writeAnalysisExport(kept, kRows));

    EXPECT_EQ(modeOf(fresh), 0600u);
    EXPECT_EQ(modeOf(kept), 0644u);
    EXPECT_EQ(fileText(kept), fileText(fresh));
}

TEST(AnalysisExport, aFileThatCannotBeWrittenIsReportedNotPassedAsSuccess)
{
    TempFolder folder;
    // A regular file stands where the parent folder should be, so the write fails whatever rights
    // the test runs with.
    ASSERT_TRUE(FileIo::writeAll(folder.path() / "not-a-folder", "x"));
    const auto file = folder.path() / "not-a-folder" / "结果.xls";
    ScriptedHost host;
    host.chooseNext(file);

    EXPECT_FALSE(exportSelectedResults(host, kRows));

    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].text, "导出表格失败！无法写入文件：" + FileIo::pathToUtf8(file));
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(AnalysisCopy, putsTheTableOnTheClipboardAndCountsTheRows)
{
    ScriptedHost host;
    EXPECT_TRUE(copySelectedResults(host, kRows));
    // The clipboard gets the text as analysisTableText returns it, without the GBK conversion used
    // for files.
    EXPECT_EQ(host.clipboard(), (std::vector<std::string>{analysisTableText(kRows)}));
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].text, "所选择的3个记录已经复制好了！\r\n\r\n请在需要处粘贴即可。");
    EXPECT_EQ(host.messages()[0].caption, "lumora提醒您：");
}

TEST(AnalysisCopy, noSelectedRowIsRefusedAndTheClipboardKept)
{
    ScriptedHost host;
    EXPECT_FALSE(copySelectedResults(host, {}));
    EXPECT_TRUE(host.clipboard().empty());
    EXPECT_EQ(host.messageTexts(), (std::vector<std::string>{"最少选择一个记录才能操作！"}));
}
