// The dialog a save shows when a colleague changed the customer meanwhile, and the editor around it.
#include "AppTestSupport.h"

#include "app/CustomerEditWindow.h"
#include "app/EditConflictDialog.h"
#include "store/Statement.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <functional>

namespace kelvane::test {
namespace {

// Each entry is a label, the agent's value and the stored value. The first pair is equal and the
// others differ, and one stored value has a line break, so marking and line breaks are both
// covered.
const std::vector<ValueComparison> kValues = {
    {"淘宝账号", "buyer", "buyer"}, {"备注", "我的备注", "第一行\r\n第二行"}, {"黑名单", "否", "是"}};

TEST(EditConflictDialog, showsBothSidesWithTheDifferencesMarked)
{
    EditConflictDialog dialog("该客户的资料已被其他人修改，请核对后再保存。", kValues);
    dialog.show();

    EXPECT_EQ(s(dialog.windowTitle()), "lumora提醒您：");
    // rfind() with position 0 asks whether the label starts with this text; more may follow it.
    EXPECT_EQ(s(dialog.textLabel()->text()).rfind("该客户的资料已被其他人修改，请核对后再保存。", 0), 0u);
    QTableWidget *table = dialog.table();
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(s(table->horizontalHeaderItem(1)->text()), "您的修改");
    EXPECT_EQ(s(table->horizontalHeaderItem(2)->text()), "现在的资料");
    // A line break would make the row taller, so "\r\n" is expected as " ⏎ " within one line.
    const std::vector<std::vector<std::string>> expected = {
        {"淘宝账号", "buyer", "buyer"}, {"备注", "我的备注", "第一行 ⏎ 第二行"}, {"黑名单", "否", "是"}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(s(table->item(row, column)->text()), expected[row][column]) << row << "," << column;
        // Row 0 has equal values and stays plain; the rows that differ show the agent's value in
        // bold.
        EXPECT_EQ(table->item(row, 1)->font().bold(), row != 0) << row;
    }
    EXPECT_EQ(s(dialog.keepMineButton()->text()), "保存我的修改");
    EXPECT_EQ(s(dialog.keepStoredButton()->text()), "保留现在的资料");
    EXPECT_EQ(s(dialog.reviewButton()->text()), "返回修改");
}

TEST(EditConflictDialog, eachWayOnIsChosenByItsButtonAndEnterOrEscapeGoBack)
{
    struct Case {
        const char *name;
        std::function<void(EditConflictDialog &)> act;
        ConflictChoice choice;
    };
    // Both keys lead to Review, the choice that settles nothing, so a key pressed by habit neither
    // overwrites the colleague's values nor drops the agent's.
    const Case cases[] = {
        {"keep mine", [](EditConflictDialog &d) { QTest::mouseClick(d.keepMineButton(), Qt::LeftButton); },
         ConflictChoice::KeepMine},
        {"keep stored", [](EditConflictDialog &d) { QTest::mouseClick(d.keepStoredButton(), Qt::LeftButton); },
         ConflictChoice::KeepStored},
        {"review", [](EditConflictDialog &d) { QTest::mouseClick(d.reviewButton(), Qt::LeftButton); },
         ConflictChoice::Review},
        {"enter", [](EditConflictDialog &d) { QTest::keyClick(&d, Qt::Key_Return); }, ConflictChoice::Review},
        {"escape", [](EditConflictDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }, ConflictChoice::Review},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, so no choice is left over from the one before. It is shown
        // with show(), which returns at once, and the action can follow directly.
        EditConflictDialog dialog("该客户的资料已被其他人修改，请核对后再保存。", kValues);
        dialog.show();
        c.act(dialog);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.choice(), c.choice);
    }
}

TEST(EditConflictDialog, theEditorStaysOpenWhenTheAgentGoesBackAndClosesWhenTheColleaguesValuesStay)
{
    // Cancel stands for going back and No for keeping the stored values. Neither may write, so "2"
    // must be stored after both, and only the window's state differs.
    for (const MessageResult answer : {MessageResult::Cancel, MessageResult::No}) {
        TestApp app, colleague;
        const auto id = app.addCustomer("buyer", "1");
        CustomerEditWindow window(app.state, app.host, kEditorModeModify,
                                  SelectedCustomer{id, "1", "buyer", "", "", "", "", "", "-"});
        window.show();
        // The second client opens the same database after the editor has loaded qq "1". Its change
        // to "2" then makes the stored value differ from what the editor started with, which is
        // what the save must notice.
        colleague.openDatabaseOf(app);
        ASSERT_TRUE(colleague.db().execute("UPDATE main_vexa SET qq='2' WHERE id=?", {id}));
        window.qqBox()->setText(q("3"));
        // Queued before the click, because the save asks its question inside the click.
        app.host.answerNext(answer);

        QTest::mouseClick(window.saveButton(), Qt::LeftButton);

        EXPECT_EQ(window.isVisible(), answer == MessageResult::Cancel);
        Statement qq(app.db(), "SELECT qq FROM main_vexa");
        ASSERT_EQ(qq.step(), Statement::Step::Row);
        EXPECT_EQ(qq.text(0), "2");
        ASSERT_EQ(app.host.messageTexts().size(), 1u);
        // The message names the field, then the agent's value, then the stored one. find() allows
        // for other text around it.
        EXPECT_NE(app.host.messageTexts()[0].find("ＱＱ号：您的「3」，现在的「2」"), std::string::npos);
    }
}

} // namespace
} // namespace kelvane::test
