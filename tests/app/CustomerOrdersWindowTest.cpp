// The orders window: info box, columns, totals, search, delete and the order page.
#include "AppTestSupport.h"

#include "app/CustomerOrdersModel.h"
#include "app/CustomerOrdersWindow.h"
#include "app/MainWindow.h"
#include "app/QtHost.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

namespace kelvane::test {
namespace {

// The text of the "no" button as a message box shows it in this locale.
QString noButtonText()
{
    // The text depends on the language and platform, so it is taken from a real box, which is
    // never shown.
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::No)->text();
}

// The name "buyer" ties the customer to the orders: tests add orders under the same name, and
// those of another name must not appear.
SelectedCustomer buyer()
{
    return SelectedCustomer{1, "10001", "buyer", "pay@example.com", "13800000000", "张三", "", "", "-"};
}

// Cells from top to bottom in the model's order, so a comparison checks the sorting as well as the
// content.
std::vector<std::string> shownColumn(CustomerOrdersWindow &window, int column)
{
    std::vector<std::string> cells;
    auto *model = window.model();
    for (int row = 0; row < model->rowCount(); ++row)
        cells.push_back(s(model->index(row, column).data().toString()));
    return cells;
}

class CustomerOrdersWindowTest : public testing::Test {
protected:
    // The test framework builds a new fixture for each test, so the orders and recorded messages
    // of one test do not reach the next.
    TestApp app;

    // Add the orders before calling this, as the tests read the list right after it returns. The
    // window has no parent, so the caller either closes it, which deletes it, or holds it in a
    // unique_ptr.
    CustomerOrdersWindow *open()
    {
        auto *window = new CustomerOrdersWindow(app.state, app.host, buyer(), defaultLinkSettings());
        window->show();
        return window;
    }
};

TEST_F(CustomerOrdersWindowTest, showsTheCustomerTheOrdersAndTheTotal)
{
    app.addOrder("buyer", "1001", 12.5, "2024-01-02 10:00:00", "北京 北京市 朝阳区", "店一");
    app.addOrder("buyer", "1002", 0.1);
    app.addOrder("buyer", "1003", 0.2);
    app.addOrder("other", "9999", 50);
    // A QPointer turns null when its window is deleted, which is how the end of the test sees that
    // closing destroyed it.
    QPointer<CustomerOrdersWindow> window = open();

    EXPECT_EQ(s(window->windowTitle()), "buyer 的详细交易情况");
    EXPECT_EQ(s(window->infoBox()->toPlainText()),
              "姓名：张三\n电话：13800000000\n淘宝：buyer\n支付宝：pay@example.com\nＱＱ：10001\n黑名单：-");
    // The order added last comes first, while the numbers in column 1 count from the top.
    EXPECT_EQ(shownColumn(*window, 3), (std::vector<std::string>{"1003", "1002", "1001"}));
    EXPECT_EQ(shownColumn(*window, 1), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(shownColumn(*window, 6), (std::vector<std::string>{"0.2", "0.1", "12.5"}));
    // 12.5 + 0.1 + 0.2, shown without the stray digits a binary sum can leave; the 50 of the other
    // buyer is not in it.
    EXPECT_EQ(s(window->statusText()), "总交易金额为： 12.8 元，共产生了：3 笔交易。");
    EXPECT_EQ(s(window->tradeDatesText()), "首次交易：2024-01-02，最近交易：2024-01-02");
    window->close();
    EXPECT_TRUE(waitUntil([&] { return window.isNull(); }));
}

TEST_F(CustomerOrdersWindowTest, hasElevenColumnsWithTheirTitlesWidthsAndAlignment)
{
    app.addOrder("buyer", "1001", 1);
    std::unique_ptr<CustomerOrdersWindow> window(open());
    QAbstractItemModelTester tester(window->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    auto *model = window->model();

    ASSERT_EQ(model->columnCount(), 11);
    std::vector<std::string> titles;
    for (int c = 0; c < 11; ++c)
        titles.push_back(s(model->headerData(c, Qt::Horizontal).toString()));
    EXPECT_EQ(titles, (std::vector<std::string>{"ID", "编号", "购买店铺", "订单编号", "收货地址", "所在城市", "金额",
                                                "交易时间", "商品属性", "默认物流", "快递单号"}));
    // The id stays in the model but is hidden, which is why the width checks below start at column
    // 1.
    EXPECT_TRUE(window->orderList()->isColumnHidden(0));
    EXPECT_EQ(window->orderList()->columnWidth(3), 110);
    EXPECT_EQ(window->orderList()->columnWidth(10), 195);
    // The role holds horizontal and vertical flags together, so the checks mask out the vertical
    // part.
    auto alignment = [&](int column) {
        return model->index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    };
    EXPECT_EQ(alignment(6) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(alignment(4) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(alignment(3) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

TEST_F(CustomerOrdersWindowTest, everyColumnShowsItsValuesWholeAtTheDesignedSize)
{
    for (int i = 0; i < 39; ++i) {
        app.addOrder("buyer", "4012345678901234" + std::to_string(i), i % 2 ? 1599.99 : 29.9, "2025-03-04 12:34:56",
                     "浙江省 杭州市 西湖区 文三路 " + std::to_string(i) + " 号", "某某旗舰店" + std::to_string(i));
    }
    std::unique_ptr<CustomerOrdersWindow> window(open());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTableView *list = window->orderList();
    // A cell's text fits when it and the cell's margins (a few pixels each side) fit the column.
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    for (int column = 1; column < 11; ++column) {
        if (column == 4)
            continue; // the address takes the spare width and shows the rest as a tooltip
        for (int row = 0; row < window->model()->rowCount(); ++row) {
            const QString text = window->model()->index(row, column).data().toString();
            EXPECT_GE(list->columnWidth(column), list->fontMetrics().horizontalAdvance(text) + margins)
                << column << " " << s(text);
        }
    }
    // Newest first, so row 1 is i = 37, an odd number with the longer amount.
    EXPECT_EQ(s(window->model()->index(1, 6).data().toString()), "1599.99");
    // The totals stay on screen below the list.
    QWidget *totals = window->findChild<QWidget *>(q("状态条1"));
    ASSERT_NE(totals, nullptr);
    EXPECT_TRUE(totals->isVisible());
    // isVisible() is also true for a widget cut off by the window's edge, so its rectangle is
    // checked in window coordinates too.
    EXPECT_TRUE(window->rect().contains(QRect(totals->mapTo(window.get(), QPoint(0, 0)), totals->size())));
}

TEST_F(CustomerOrdersWindowTest, deleteQuestionOpensOverThisWindowWithNoAsDefaultAndEscapeCloses)
{
    app.addOrder("buyer", "1001", 1);
    // This test uses the main window's own host, which opens real message boxes, where the other
    // tests use the recording app.host.
    MainWindow mainWindow(app.state);
    mainWindow.show();
    // Let the main window finish opening the database and filling its list before the orders
    // window works on the same data.
    ASSERT_TRUE(waitUntil([&] { return mainWindow.qtHost().isListFillIdle() && app.db().isOpen(); }));
    QPointer<CustomerOrdersWindow> window =
        new CustomerOrdersWindow(app.state, mainWindow.qtHost(), buyer(), defaultLinkSettings(), &mainWindow);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Without a current order the button would only ask for one to be selected, and the question
    // would not open.
    window->orderList()->setCurrentIndex(window->model()->index(0, 1));

    QWidget *boxParent = nullptr;
    QString defaultButton;
    // Must be set up before the click, because click() does not return until the modal box is
    // answered. The values are copied out since the box is gone afterwards.
    auto handler = onNextModal<QMessageBox>([&](QMessageBox *box) {
        boxParent = box->parentWidget();
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        // Enter answers with the default button.
        QTest::keyClick(box, Qt::Key_Return);
    });
    window->deleteButton()->click();
    // The box belongs to the orders window and not to the main window, its parent.
    EXPECT_EQ(boxParent, window.data());
    EXPECT_EQ(defaultButton, noButtonText());
    EXPECT_EQ(app.count("vexa_com"), 1); // Enter said no

    // Wholly on the screen, however small it is.
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window->frameGeometry())) << window->frameGeometry().x();

    // The closed box may have left another window active, and Escape has to reach this one.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window->orderList(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return window.isNull(); }));
}

TEST_F(CustomerOrdersWindowTest, searchAndClearThroughTheControls)
{
    // Amounts 1 and 2 make the totals of the search and of all orders easy to tell apart.
    app.db().execute("INSERT INTO vexa_com (ww, ddh, kddh, qqqq) VALUES ('buyer','2001','SF100',1),"
                     "('buyer','2002','YT200',2)");
    std::unique_ptr<CustomerOrdersWindow> window(open());

    window->searchField()->setCurrentText(q("快递单号"));
    // Spaces around the text and its case do not matter: " yt " finds YT200.
    QTest::keyClicks(window->searchBox(), q(" yt "));
    QTest::mouseClick(window->searchButton(), Qt::LeftButton);
    EXPECT_EQ(shownColumn(*window, 3), std::vector<std::string>{"2002"});
    // During a search the status gives the found orders' total first, then that of all orders.
    EXPECT_EQ(s(window->statusText()), "搜索结果：总交易金额为： 2 元，共产生了：1 笔交易。全部订单共 2 笔，3 元。");

    QTest::mouseClick(window->clearButton(), Qt::LeftButton);
    EXPECT_EQ(s(window->searchBox()->text()), "");
    EXPECT_EQ(shownColumn(*window, 3), (std::vector<std::string>{"2002", "2001"}));
    EXPECT_EQ(s(window->statusText()), "总交易金额为： 3 元，共产生了：2 笔交易。");
}

// Includes the hidden column 0, so an entry's index is its column number.
std::vector<int> columnWidths(const QTableView &list)
{
    std::vector<int> widths;
    for (int column = 0; column < list.model()->columnCount(); ++column)
        widths.push_back(list.columnWidth(column));
    return widths;
}

// Long item attributes took the spare width and left the address 50 to 105 pixels; a search made the columns
// fit the orders found and jump.
TEST_F(CustomerOrdersWindowTest, theAddressTakesTheSpareWidthAndASearchKeepsTheColumns)
{
    for (int i = 0; i < 12; ++i) {
        app.addOrder("buyer", "4012345678901234" + std::to_string(i), 1599.99, "2025-03-04 12:34:56",
                     "安徽省 合肥市 蜀山区 新华街286号3幢2单元" + std::to_string(1100 + i) + "室", "小米粒数码专营店");
    }
    // There is no WHERE, so all twelve orders get long attributes; appending the id keeps the
    // tracking numbers distinct.
    app.db().execute("UPDATE vexa_com SET spsx='颜色分类：透明;尺码：XL;分类：手机壳;型号：华为Mate 60 Pro', "
                     "wl='中通快递', kddh='YT3944308014650' || id");
    // Matches the order numbers ending in 0, i = 0 and i = 10. The search below finds i = 0, whose
    // empty attributes would shrink the column if widths followed the rows found.
    app.db().execute("UPDATE vexa_com SET spsx='' WHERE ddh LIKE '%0'");
    std::unique_ptr<CustomerOrdersWindow> window(open());
    window->resize(1160, 620); // as designed; the test's screen is smaller
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTableView *list = window->orderList();
    // Lets pending resize and layout events run, so the widths are the final ones.
    QCoreApplication::processEvents();

    const std::vector<int> widths = columnWidths(*list);
    EXPECT_EQ(widths[8], 100); // 商品属性, as designed: the rest of a long one is its tooltip
    for (int column = 1; column < 11; ++column) {
        if (column != 4) {
            EXPECT_GT(widths[4], widths[static_cast<std::size_t>(column)]) << column;
        }
    }
    // The columns reach the list's right edge without a scroll bar.
    int total = 0;
    for (int column = 1; column < 11; ++column)
        total += widths[static_cast<std::size_t>(column)];
    // Equal, not merely no wider: a smaller sum would leave a gap at the right, a larger one would
    // need scrolling.
    EXPECT_EQ(total, list->viewport()->width());

    window->searchField()->setCurrentText(q("订单编号"));
    QTest::keyClicks(window->searchBox(), q("40123456789012340"));
    QTest::mouseClick(window->searchButton(), Qt::LeftButton);
    // Only i = 0 matches; the number for i = 10 goes on with "10" after the same sixteen digits.
    ASSERT_EQ(shownColumn(*window, 3), std::vector<std::string>{"40123456789012340"});
    EXPECT_EQ(columnWidths(*list), widths);
    QTest::mouseClick(window->clearButton(), Qt::LeftButton);
    EXPECT_EQ(columnWidths(*list), widths);
}

// The info box showed five and a half of its six lines, "黑名单：" cut, with a scroll bar.
TEST_F(CustomerOrdersWindowTest, theInfoBoxShowsItsSixLinesWhole)
{
    app.addOrder("buyer", "1001", 1);
    std::unique_ptr<CustomerOrdersWindow> window(open());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QPlainTextEdit *info = window->infoBox();
    EXPECT_FALSE(info->verticalScrollBar()->isVisible());
    // A range of zero means there is nothing to scroll, which a merely hidden bar would not prove.
    EXPECT_EQ(info->verticalScrollBar()->maximum(), 0);
    const QTextBlock last = info->document()->lastBlock();
    EXPECT_EQ(s(last.text()), "黑名单：-");
    // The end of the last line, in the box's viewport.
    QTextCursor end(info->document());
    end.movePosition(QTextCursor::End);
    EXPECT_LE(info->cursorRect(end).bottom(), info->viewport()->height());
    // The box stays in the header, above the list.
    EXPECT_LE(info->mapTo(window.get(), QPoint(0, info->height())).y(),
              window->orderList()->mapTo(window.get(), QPoint(0, 0)).y());
}

TEST_F(CustomerOrdersWindowTest, deleteAsksAndRefillsViewOpensTheCurrentOrder)
{
    app.addOrder("buyer", "1001", 1);
    app.addOrder("buyer", "1002", 2);
    std::unique_ptr<CustomerOrdersWindow> window(open());

    // Nothing is selected yet, so this click only brings the hint and deletes nothing.
    QTest::mouseClick(window->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"请先选择一个订单！"});

    // Row 1 is the older order, 1001, as the newest is on top.
    window->orderList()->setCurrentIndex(window->model()->index(1, 1));
    QTest::mouseClick(window->viewButton(), Qt::LeftButton);
    EXPECT_EQ(app.host.openedTargets(),
              std::vector<std::string>{"https://trade.taobao.com/trade/detail/trade_item_detail.htm?bizOrderId=1001"});

    QTest::mouseClick(window->deleteButton(), Qt::LeftButton);
    // The host keeps its messages, so the earlier hint is still first. It lets the question pass
    // as a yes, and the deletion is then reported.
    EXPECT_EQ(app.host.messageTexts(),
              (std::vector<std::string>{"请先选择一个订单！", "您确定要删除吗？", "删除成功！"}));
    EXPECT_EQ(shownColumn(*window, 3), std::vector<std::string>{"1002"});
    EXPECT_EQ(s(window->statusText()), "总交易金额为： 2 元，共产生了：1 笔交易。");
    EXPECT_EQ(app.count("vexa_com"), 1);
}

TEST_F(CustomerOrdersWindowTest, popupMenuHoldsTheTwoCommands)
{
    app.addOrder("buyer", "1001", 1);
    std::unique_ptr<CustomerOrdersWindow> window(open());
    std::vector<std::string> items;
    for (QAction *action : window->popupMenu()->actions())
        items.push_back(s(action->text()));
    EXPECT_EQ(items, (std::vector<std::string>{"查看在线订单", "删除订单"}));

    window->orderList()->setCurrentIndex(window->model()->index(0, 1));
    // Triggers the action directly, without opening the menu; it acts on the list's current order,
    // set just above.
    window->popupMenu()->actions()[1]->trigger();
    EXPECT_EQ(app.count("vexa_com"), 0);
    EXPECT_EQ(s(window->statusText()), "总交易金额为： 0 元，共产生了：0 笔交易。");
}

TEST_F(CustomerOrdersWindowTest, doubleClickOpensTheOrderPage)
{
    app.addOrder("buyer", "1001", 1);
    std::unique_ptr<CustomerOrdersWindow> window(open());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto *view = window->orderList();
    // The rectangle is in viewport coordinates, so the clicks go to the viewport and not to the
    // view itself.
    const QRect cell = view->visualRect(window->model()->index(0, 3));
    // An item view takes a double-click as the second click of a pair.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    // Exactly one page: the first click alone opens nothing, and the double-click opens the order
    // once.
    EXPECT_EQ(app.host.openedTargets(),
              std::vector<std::string>{"https://trade.taobao.com/trade/detail/trade_item_detail.htm?bizOrderId=1001"});
}

} // namespace
} // namespace kelvane::test
