// The main window's plug-in points: toolbar commands behind the import guard, menu commands, the rows
// commands work on.
#include "AppTestSupport.h"
#include "ListModelSupport.h"

#include "app/CustomerListModel.h"
#include "app/MainWindow.h"
#include "app/QtHost.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace kelvane::test {
namespace {

const char *const kBusy = "正在导入中，请耐心等待！";

class MainWindowCommandsTest : public testing::Test {
protected:
    TestApp app;
    MainWindow window{app.state, &app.host};

    void SetUp() override
    {
        window.show();
        ASSERT_TRUE(waitUntil([&] { return app.host.listFillRequests() > 0; }));
    }

    std::vector<QToolButton *> toolbarButtons() const
    {
        std::vector<QToolButton *> buttons;
        for (QAction *action : window.toolbar()->actions()) {
            if (!action->isSeparator())
                buttons.push_back(window.toolbarButton(action->text()));
        }
        return buttons;
    }

    // Clicks a button (or presses space on it) and gives the pop-up menu it opened, if any (closed again).
    QWidget *clickAndCatchPopup(QToolButton *button, bool withKeyboard = false)
    {
        QWidget *popup = nullptr;
        QTimer::singleShot(60, [&popup] {
            popup = QApplication::activePopupWidget();
            if (popup)
                popup->close();
        });
        if (withKeyboard)
            QTest::keyClick(button, Qt::Key_Space);
        else
            QTest::mouseClick(button, Qt::LeftButton);
        settle(100);
        return popup;
    }
};

TEST_F(MainWindowCommandsTest, everyToolbarButtonRefusesWhileImportRuns)
{
    int runs = 0;
    for (QToolButton *button : toolbarButtons())
        window.setToolbarCommand(button->text(), [&runs] { ++runs; });
    ASSERT_TRUE(app.state.importRunning.tryStart());

    const auto buttons = toolbarButtons();
    ASSERT_EQ(buttons.size(), 15u);
    for (QToolButton *button : buttons)
        EXPECT_EQ(clickAndCatchPopup(button), nullptr) << s(button->text());

    EXPECT_EQ(runs, 0);
    const auto messages = app.host.messages();
    ASSERT_EQ(messages.size(), buttons.size());
    for (const auto &shown : messages) {
        EXPECT_EQ(shown.text, kBusy);
        EXPECT_EQ(shown.caption, "lumora提醒您：");
    }
}

// With the program's own message box: the notice goes by itself when the import ends.
TEST(MainWindowBusyNotice, closesItselfOnceTheImportHasEnded)
{
    TestApp app;
    MainWindow window(app.state);
    int runs = 0;
    window.setToolbarCommand(q("添加客户"), [&runs] { ++runs; });
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.qtHost().isListFillIdle() && app.db().isOpen(); }));
    ASSERT_TRUE(app.state.importRunning.tryStart());

    QString shown;
    QElapsedTimer sinceEnd;
    const auto ending = onNextModal<QMessageBox>([&](QMessageBox *box) {
        shown = box->text();
        app.state.importRunning.finish();
        sinceEnd.start();
        // A box that stayed would be closed here, late, so that the test ends all the same.
        QTimer::singleShot(3000, box, [box] { box->reject(); });
    });
    QTest::mouseClick(window.toolbarButton(q("添加客户")), Qt::LeftButton); // returns when the box has closed

    EXPECT_EQ(shown, q(kBusy));
    EXPECT_LT(sinceEnd.elapsed(), 1000);
    EXPECT_EQ(runs, 0);
}

TEST_F(MainWindowCommandsTest, dropDownMenusStayClosedFromTheKeyboardTooWhileImportRuns)
{
    ASSERT_TRUE(app.state.importRunning.tryStart());
    for (const char *text : {"联系客户", "导入导出", "查看状态", "批量复制"})
        EXPECT_EQ(clickAndCatchPopup(window.toolbarButton(q(text)), true), nullptr) << text;
    EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>(4, kBusy));
    app.state.importRunning.finish();
    EXPECT_EQ(clickAndCatchPopup(window.toolbarButton(q("导入导出")), true), window.menu(q("导入导出菜单")));
}

TEST_F(MainWindowCommandsTest, toolbarButtonRunsItsCommandOnceImportEnded)
{
    int added = 0;
    int deleted = 0;
    window.setToolbarCommand(q("添加客户"), [&added] { ++added; });
    window.setToolbarCommand(q("删除客户"), [&deleted] { ++deleted; });
    ASSERT_TRUE(app.state.importRunning.tryStart());
    app.state.importRunning.finish();

    QTest::mouseClick(window.toolbarButton(q("添加客户")), Qt::LeftButton);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(deleted, 0);
    // A button without a command does nothing.
    QTest::mouseClick(window.toolbarButton(q("数据统计")), Qt::LeftButton);
    EXPECT_EQ(added, 1);
    EXPECT_TRUE(app.host.messages().empty());
}

TEST_F(MainWindowCommandsTest, dropDownButtonsOpenTheirMenuWhenNoImportRuns)
{
    const std::vector<std::pair<const char *, const char *>> dropDowns = {
        {"联系客户", "联系客户"}, {"导入导出", "导入导出菜单"}, {"查看状态", "查看状态"}, {"批量复制", "批量复制菜单"}};
    for (const auto &[button, menu] : dropDowns)
        EXPECT_EQ(clickAndCatchPopup(window.toolbarButton(q(button))), window.menu(q(menu))) << button;
    EXPECT_TRUE(app.host.messages().empty());
}

TEST_F(MainWindowCommandsTest, menuItemRunsItsCommand)
{
    std::vector<std::string> ran;
    window.setMenuCommand(q("导入订单报表"), [&ran] { ran.push_back("orders"); });
    window.setMenuCommand(q("批量复制姓名"), [&ran] { ran.push_back("names"); });
    window.menuAction(q("批量复制姓名"))->trigger();
    window.menuAction(q("导入订单报表"))->trigger();
    window.menuAction(q("客户表模板"))->trigger(); // not connected: nothing happens
    EXPECT_EQ(ran, (std::vector<std::string>{"names", "orders"}));
    EXPECT_TRUE(app.host.messages().empty());
}

TEST_F(MainWindowCommandsTest, aLaterCommandForTheSameControlReplacesTheEarlierOne)
{
    std::vector<std::string> ran;
    window.setMenuCommand(q("导入订单报表"), [&ran] { ran.push_back("first"); });
    window.setMenuCommand(q("导入订单报表"), [&ran] { ran.push_back("second"); });
    window.setToolbarCommand(q("添加客户"), [&ran] { ran.push_back("first button"); });
    window.setToolbarCommand(q("添加客户"), [&ran] { ran.push_back("second button"); });
    window.menuAction(q("导入订单报表"))->trigger();
    QTest::mouseClick(window.toolbarButton(q("添加客户")), Qt::LeftButton);
    EXPECT_EQ(ran, (std::vector<std::string>{"second", "second button"}));
}

// A mistyped name must not leave a control dead without a word: the program stops at the registration.
TEST(MainWindowCommandsDeathTest, aCommandForAControlThatDoesNotExistStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto registerUnder = [](bool menu, const char *text) {
        TestApp app;
        MainWindow window(app.state, &app.host);
        if (menu)
            window.setMenuCommand(q(text), [] {});
        else
            window.setToolbarCommand(q(text), [] {});
    };
    EXPECT_DEATH(registerUnder(true, "导出当前客户表"), "no menu item");
    EXPECT_DEATH(registerUnder(false, "添加顾客"), "no toolbar button");
    // The items and buttons as they are named register without a word.
    registerUnder(true, "导出当前的客户表");
    registerUnder(false, "添加客户");
}

TEST_F(MainWindowCommandsTest, selectedIdsComeInListOrderAndCurrentRowFollowsFocus)
{
    std::vector<std::int64_t> ids;
    for (const char *account : {"buyer10", "buyer20", "buyer30", "buyer40"})
        ids.insert(ids.begin(), app.addCustomer(account));
    showIds(*window.customerListModel(), ids);
    EXPECT_TRUE(window.selectedIds().empty());
    EXPECT_FALSE(window.currentRow().has_value());

    QTableView *list = window.customerList();
    auto *selection = list->selectionModel();
    const auto flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    selection->select(list->model()->index(3, 2), flags);
    selection->select(list->model()->index(1, 2), flags);
    selection->setCurrentIndex(list->model()->index(3, 2), QItemSelectionModel::NoUpdate);

    EXPECT_EQ(window.selectedIds(), (std::vector<std::int64_t>{ids[1], ids[3]}));
    // The current customer is read by its id while its page is not read yet, and as shown once it is.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(window.currentRow().has_value());
        EXPECT_EQ(window.currentRow()->id, ids[3]);
        EXPECT_EQ(window.currentRow()->ww, "buyer10");
        ASSERT_TRUE(waitForRows(*window.customerListModel(), 0, 4));
    }
}

// Rows selected twice over (a drag over rows already selected with Ctrl held) name each customer once.
TEST_F(MainWindowCommandsTest, overlappingSelectionsNameEachCustomerOnceInListOrder)
{
    std::vector<std::int64_t> ids;
    for (const char *account : {"buyer10", "buyer20", "buyer30", "buyer40", "buyer50", "buyer60"})
        ids.insert(ids.begin(), app.addCustomer(account));
    showIds(*window.customerListModel(), ids);
    QAbstractItemModel *model = window.customerList()->model();
    auto *selection = window.customerList()->selectionModel();
    const int last = model->columnCount() - 1;
    const auto flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    selection->select(QItemSelection(model->index(3, 0), model->index(4, last)), flags);
    selection->select(QItemSelection(model->index(0, 0), model->index(2, last)), flags);
    selection->select(QItemSelection(model->index(1, 0), model->index(3, last)), flags);

    EXPECT_EQ(window.selectedIds(), (std::vector<std::int64_t>{ids[0], ids[1], ids[2], ids[3], ids[4]}));
}

// Selecting every customer marks no column title: the header keeps a selection of its own, which stays
// empty, so its repaints never go through the selected rows.
TEST_F(MainWindowCommandsTest, selectingEveryCustomerLeavesTheColumnTitlesUnmarked)
{
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 50; ++i)
        ids.push_back(app.addCustomer("buyer" + std::to_string(i)));
    showIds(*window.customerListModel(), ids);
    QTableView *list = window.customerList();
    list->selectAll();
    EXPECT_EQ(window.selectedIds().size(), 50u);
    QHeaderView *header = list->horizontalHeader();
    EXPECT_NE(header->selectionModel(), list->selectionModel());
    EXPECT_FALSE(header->selectionModel()->hasSelection());
}

} // namespace
} // namespace kelvane::test
