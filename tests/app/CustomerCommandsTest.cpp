// The customer commands as the main window starts them: toolbar, menus and the list's double-click.
#include "AppTestSupport.h"
#include "ListModelSupport.h"

#include "app/BatchRemarkWindow.h"
#include "app/BrowserWindow.h"
#include "app/Commands.h"
#include "app/CustomerEditWindow.h"
#include "app/CustomerListModel.h"
#include "app/CustomerOrdersWindow.h"
#include "app/MainWindow.h"
#include "store/Statement.h"
#include "store/disk/FileIo.h"
#include "support/DatabaseFaults.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace kelvane::test {
namespace {

// Starts the customer commands through toolbar, menus and list, and checks what reaches the
// database, the host and the screen. The fixture's TestApp and MainWindow share one state; SetUp
// connects the commands and fills the list so that rows 0, 1 and 2 are "first", "second" and
// "third". A test picks rows with select, triggers a command, waits if needed, and reads the
// outcome from the tables or from what app.host recorded. The last test leaves the fixture aside:
// its window gets no host, so it answers real message boxes.
class CustomerCommandsTest : public testing::Test {
protected:
    // Declared before the window, which is built on its state and host and so has to be destroyed
    // first.
    TestApp app;
    MainWindow window{app.state, &app.host};

    void SetUp() override
    {
        connectAllCommands(window);
        window.show();
        // The first fill request is let through before any customer is added, so that it cannot
        // fall among the rows put in below.
        ASSERT_TRUE(waitUntil([&] { return app.host.listFillRequests() > 0; }));
        first = app.addCustomer("first", "111", "131", "true");
        second = app.addCustomer("second", "222", "132");
        third = app.addCustomer("third", "", "133");
        showStoredRows();
    }

    // Order windows are top-level widgets that a test may leave open. They are deleted here, while
    // app and window still exist, as the fixture's members go only after TearDown.
    void TearDown() override
    {
        // Collected first: deleting a window also deletes its pop-up menu, a top-level widget too.
        std::vector<QPointer<CustomerOrdersWindow>> windows;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *orders = qobject_cast<CustomerOrdersWindow *>(widget))
                windows.emplace_back(orders);
        }
        // A QPointer turns null if deleting an earlier window took this one along, and deleting
        // null does nothing.
        for (const auto &orders : windows)
            delete orders.data();
    }

    // Puts the stored customers into the list, oldest first, as a fill would show them.
    void showStoredRows()
    {
        std::vector<std::int64_t> ids;
        // Sorting by id gives the order in which SetUp added the customers, on which the row
        // numbers in the tests rest: select({1}) means "second".
        Statement query(app.db(), "SELECT id FROM main_vexa ORDER BY id");
        while (query.step() == Statement::Step::Row)
            ids.push_back(query.integer(0));
        showIds(*window.customerListModel(), ids);
        // A failed ASSERT leaves only this helper, but gtest then skips the test body, because the
        // failure happened during SetUp.
        ASSERT_TRUE(waitForRows(*window.customerListModel(), 0, 3));
    }

    // Selects exactly the given rows and makes the first of them current, since some commands work
    // on the selection and others on the current row. select({0, 2}) selects two rows and makes
    // row 0 current; an empty list clears the selection and leaves the current index as it was.
    void select(std::initializer_list<int> rows)
    {
        auto *selection = window.customerList()->selectionModel();
        selection->clearSelection();
        for (int row : rows) {
            // Rows widens the single index to its whole row, and Select adds to what is already
            // selected, so the loop gathers the rows.
            selection->select(window.customerListModel()->index(row, 1),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // An empty list has no first element to read. NoUpdate moves the current index without
        // touching the selection just built.
        if (rows.size() > 0)
            selection->setCurrentIndex(window.customerListModel()->index(*rows.begin(), 1),
                                       QItemSelectionModel::NoUpdate);
    }

    void clickToolbar(const char *text) { window.toolbarButton(q(text))->click(); }

    std::string stored(const std::string &sql)
    {
        Statement query(app.db(), sql);
        return query.step() == Statement::Step::Row ? query.text(0) : "<none>";
    }

    std::int64_t first = 0, second = 0, third = 0;
};

TEST_F(CustomerCommandsTest, invertAndDeleteWorkOnTheSelectedRows)
{
    // Both run on a worker: the window answers while many customers change.
    select({0, 1});
    clickToolbar("黑白名单");
    // "first" goes from true to false, "second", added without a flag, becomes true, and "third"
    // is not selected and stays empty. ifnull is needed because joining a NULL flag gives NULL,
    // which group_concat would leave out.
    EXPECT_TRUE(waitUntil([&] {
        return stored("SELECT group_concat(ww || '=' || ifnull(yn, ''), ' ') FROM main_vexa") ==
               "first=false second=true third=";
    }));

    // Gives the delete an order to take along. The orders are counted below without another wait,
    // so they must be gone by the time the customer is.
    app.addOrder("third", "T1");
    select({2});
    clickToolbar("删除客户");
    EXPECT_TRUE(waitUntil([&] { return app.count("main_vexa") == 2; }));
    EXPECT_EQ(app.host.messageTexts().back(), "您确定要删除选择好的这1个客户吗？");
    EXPECT_TRUE(app.host.messages().back().style & MessageStyle::DefaultButton2); // Enter does not delete
    EXPECT_EQ(app.count("vexa_com"), 0);
}

TEST_F(CustomerCommandsTest, aDatabaseRefusingEveryWriteStopsTheToolbarCommandWithOneMessage)
{
    select({0, 1, 2});
    ASSERT_TRUE(refuseWrites(app.db(), true));
    const std::string stopped =
        faultMessage(refusedWritesFault()) + "\r\n「删除客户」没有完成，选择的 3 个客户都没有改动。";

    clickToolbar("删除客户");

    // The two messages are the question and the stop. Comparing the whole list then rules out a
    // separate message for each of the three customers.
    EXPECT_TRUE(waitUntil([&] { return app.host.messageTexts().size() == 2; }));
    EXPECT_EQ(app.host.messageTexts(), (std::vector<std::string>{"您确定要删除选择好的这3个客户吗？", stopped}));
    EXPECT_EQ(app.count("main_vexa"), 3);
}

// The pop-up menu's items work on the buyer of the current row.
TEST_F(CustomerCommandsTest, theBuyersDataIsExportedAndErasedFromThePopUpMenu)
{
    app.addOrder("second", "S1", 5, "2024-01-01", "上海市");
    select({1});
    const auto file = app.folder.path() / "second.csv";
    // Queued before the trigger, so that the file dialog finds its answer when the command asks.
    app.host.chooseNext(file);
    window.menuAction(q("导出该客户的资料"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return !app.host.messages().empty(); }));
    EXPECT_EQ(app.host.messageTexts().back(), "导出文档成功！");
    EXPECT_EQ(app.host.dialogRequests().back().initialName, "客户资料_second.csv");
    EXPECT_TRUE(std::filesystem::exists(file));

    window.menuAction(q("彻底删除该客户"))->trigger();
    // The count runs from the start of the test: message 0 is the export's success, 1 the question
    // before erasing and 2 the result.
    ASSERT_TRUE(waitUntil([&] { return app.host.messages().size() == 3; }));
    EXPECT_TRUE(app.host.messages()[1].style & MessageStyle::DefaultButton2);
    EXPECT_EQ(app.host.messageTexts().back(), "已彻底删除客户「second」和他的 1 笔订单。");
    EXPECT_EQ(app.count("main_vexa"), 2);
    EXPECT_EQ(app.count("vexa_com"), 0);
}

TEST_F(CustomerCommandsTest, copyMenuPutsTheFieldOnTheClipboard)
{
    select({0, 2});
    window.menuAction(q("批量复制手机号"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return !app.host.messages().empty(); }));
    // Rows 0 and 2 give 131 and 133 with one line break between them and none at the end; 132
    // belongs to the unselected row.
    EXPECT_EQ(app.host.clipboard(), std::vector<std::string>{"131\r\n133"});
    EXPECT_EQ(app.host.messageTexts(),
              std::vector<std::string>{"所选择的2个记录已经复制好手机号了！\r\n\r\n请在需要处粘贴即可。"});
}

TEST_F(CustomerCommandsTest, batchRemarkRunsAfterTheWindowSaves)
{
    select({0, 2});
    // Must exist before the click: its timer looks for the modal window every 10 ms and answers it
    // once, as long as this variable lives.
    auto handler = onNextModal<BatchRemarkWindow>([](BatchRemarkWindow *dialog) {
        dialog->remarkBox()->setPlainText(q("已回访\n满意"));
        dialog->saveButton()->click();
    });
    clickToolbar("批量备注");
    // The box holds a plain \n, while the table is expected to hold \r\n.
    ASSERT_TRUE(waitUntil([&] { return stored("SELECT bs FROM main_vexa WHERE ww='third'") == "已回访\r\n满意"; }));
    EXPECT_EQ(stored("SELECT bs FROM main_vexa WHERE ww='first'"), "已回访\r\n满意");
    EXPECT_EQ(stored("SELECT bs FROM main_vexa WHERE ww='second'"), "");
}

TEST_F(CustomerCommandsTest, batchRemarkWithoutSelectionOpensNoWindow)
{
    select({});
    clickToolbar("批量备注");
    EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"至少需要选择一个客户才可以添加备注！"});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(CustomerCommandsTest, modifyOpensTheEditorOnTheCurrentRow)
{
    // Nothing has been selected yet, so there is no current row and the command only asks for one.
    clickToolbar("修改客户");
    EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"请选择一个客户！"});

    select({1});
    std::string title;
    auto handler = onNextModal<CustomerEditWindow>([&title](CustomerEditWindow *editor) {
        title = s(editor->windowTitle());
        editor->qqBox()->setText(q("999"));
        editor->saveButton()->click();
    });
    // The title is checked right after the click, without a wait: the click comes back only when
    // the editor has closed, and the handler fills it in and saves it from within that call.
    clickToolbar("修改客户");
    EXPECT_EQ(title, "修改客户：second 的信息");
    EXPECT_EQ(stored("SELECT qq FROM main_vexa WHERE ww='second'"), "999");
}

TEST_F(CustomerCommandsTest, addOpensAnEmptyEditor)
{
    std::string title;
    auto handler = onNextModal<CustomerEditWindow>([&title](CustomerEditWindow *editor) {
        title = s(editor->windowTitle());
        editor->reject();
    });
    clickToolbar("添加客户");
    EXPECT_EQ(title, "添加新客户");
    EXPECT_EQ(app.count("main_vexa"), 3);
}

TEST_F(CustomerCommandsTest, ordersWindowOpensForTheCurrentRowAndOnDoubleClick)
{
    app.addOrder("second", "S1", 8);
    clickToolbar("客户详单");
    EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"请选择一个客户！"});
    select({1});
    clickToolbar("客户详单");
    CustomerOrdersWindow *orders = nullptr;
    // Other top-level widgets exist too, so the loop looks for a visible orders window and keeps
    // its pointer for the checks below.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<CustomerOrdersWindow *>(widget); found && found->isVisible())
                orders = found;
        }
        return orders != nullptr;
    }));
    EXPECT_EQ(s(orders->windowTitle()), "second 的详细交易情况");
    EXPECT_EQ(s(orders->statusText()), "总交易金额为： 8 元，共产生了：1 笔交易。");
    // It takes the keyboard: the arrow keys move through its orders at once.
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == orders->orderList(); }, 3000));
    // Deleted before the double-click, so that the single title gathered below can only belong to
    // the new window.
    delete orders;

    // An item view takes its mouse events on the viewport, so the clicks go there, to the middle
    // of a cell in row 0. Row 1 was current until now; the title with "first" shows that the
    // double-click opens the row under the mouse.
    auto *view = window.customerList();
    const QRect cell = view->visualRect(window.customerListModel()->index(0, 3));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    std::vector<std::string> titles;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<CustomerOrdersWindow *>(widget))
            titles.push_back(s(widget->windowTitle()));
    }
    EXPECT_EQ(titles, std::vector<std::string>{"first 的详细交易情况"});
}

TEST_F(CustomerCommandsTest, theGroupLinkWindowOpensOverTheMainWindow)
{
    window.qqGroupButton()->click();
    // The window deletes itself after closing, so a QPointer follows it and turns null at the end.
    QPointer<BrowserWindow> browser;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<BrowserWindow *>(widget); found && found->isVisible())
            browser = found;
    }
    ASSERT_FALSE(browser.isNull());
    EXPECT_EQ(app.host.openedTargets(), std::vector<std::string>{"https://kelvane.example/support/group.html"});
    const QRect screen = browser->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(browser->frameGeometry()));
    // manhattanLength adds the horizontal and vertical distances: centres 25 and 10 pixels apart
    // give 35, which is within the limit of 40.
    const QPoint offset = browser->frameGeometry().center() - window.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 40);
    browser->close();
    EXPECT_TRUE(waitUntil([&] { return browser.isNull(); }));
}

TEST_F(CustomerCommandsTest, chatLinksAndProductPagesOpen)
{
    select({0});
    window.menuAction(q("联系QQ号"))->trigger();
    window.menuAction(q("联系淘宝账号"))->trigger();
    clickToolbar("官方网站");
    window.supportButton()->click();
    // "third" was stored with an empty QQ number, so this trigger must add a message and no fifth
    // target.
    select({2});
    window.menuAction(q("联系QQ号"))->trigger();

    EXPECT_EQ(app.host.openedTargets(),
              (std::vector<std::string>{
                  "tencent://message/?uin=111&Site=vexa_com&Menu=yes",
                  "http://amos.alicdn.com/getcid.aw?v=2&uid=first&site=cntaobao&s=1&groupid=0&charset=utf-8",
                  "https://kelvane.example/", "https://kelvane.example/support/chat.html"}));
    EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"该客户没有QQ号！"});
    EXPECT_TRUE(std::filesystem::exists(app.folder.path() / "links.ini"));
}

TEST_F(CustomerCommandsTest, backupButtonWritesTheCopy)
{
    // Chosen without an extension; the copy is looked for under "copy.vorn" and must equal the
    // database file byte for byte.
    const auto target = app.folder.path() / "copy";
    app.host.chooseNext(target);
    clickToolbar("备份数据");
    ASSERT_TRUE(waitUntil([&] { return !app.host.messages().empty(); }));
    EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"数据库备份成功！！！"});
    EXPECT_EQ(FileIo::readAll(app.folder.path() / "copy.vorn"), FileIo::readAll(app.state.paths.databaseFile()));
}

// The walkthrough's path with the program's own message boxes: Ctrl+A, "黑白名单", Enter changes nobody.
TEST(CustomerCommandsBoxes, enterOnTheBlacklistQuestionOverEveryCustomerChangesNobody)
{
    TestApp app;
    // Every tenth of 1,200 customers blacklisted, stored in one statement.
    ASSERT_TRUE(app.db().execute("INSERT INTO main_vexa (ww, yn) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL "
                                 "SELECT i + 1 FROM n WHERE i < 1199) SELECT 'buyer' || i, CASE WHEN i % 10 = 0 "
                                 "THEN 'true' ELSE 'false' END FROM n"));
    // Joins the flags in id order into one string, so that one comparison covers all 1,200
    // customers. The inner query sorts, because group_concat alone promises no order.
    const auto flags = [&app] {
        Statement query(app.db(), "SELECT group_concat(yn, '') FROM (SELECT yn FROM main_vexa ORDER BY id)");
        return query.step() == Statement::Step::Row ? query.text(0) : std::string();
    };
    const std::string before = flags();
    std::string inverted;
    // The flags after a full inversion: customer 0 goes from true to false, customers 1 to 9 from
    // false to true, and so on in tens.
    for (int i = 0; i < 1200; ++i)
        inverted += i % 10 == 0 ? "false" : "true";
    MainWindow window(app.state);
    connectAllCommands(window);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.customerListModel()->rowCount() == 1200; }));
    QTest::keyClick(window.customerList(), Qt::Key_A, Qt::ControlModifier);

    // Enter comes first, while the flags are untouched. The second round presses Yes on the same
    // selection and shows that the command does work, so the unchanged flags of the first round
    // are due to Enter.
    for (const bool enter : {true, false}) {
        QString text;
        bool answered = false;
        // Made anew in each round, as a handler answers only one box. It writes to text and
        // answered by reference; both are declared before it and so outlive it.
        const auto answering = onNextModal<QMessageBox>([&](QMessageBox *box) {
            text = box->text();
            if (enter)
                QTest::keyClick(box, Qt::Key_Return);
            else
                box->button(QMessageBox::Yes)->click();
            answered = true;
        });
        window.toolbarButton(q("黑白名单"))->click();
        ASSERT_TRUE(waitUntil([&] { return answered; }));
        EXPECT_EQ(text, q("是否转置选择好的这<b>1200</b>个黑名单设置？"));
        if (enter) {
            // The command writes on a worker, so a wrong change could arrive after the box has
            // closed; comparing at once might miss it.
            settle(300);
            EXPECT_EQ(flags(), before);
        } else {
            EXPECT_TRUE(waitUntil([&] { return flags() == inverted; }));
        }
    }
}

} // namespace
} // namespace kelvane::test
