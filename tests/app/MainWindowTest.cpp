// The main window as a seller sees it at start: caption, size, toolbar, menus, search bar, list, status bar.
#include "AppTestSupport.h"

#include "app/CustomerListModel.h"
#include "app/MainWindow.h"
#include "app/QtHost.h"
#include "app/StatusLabel.h"
#include "import/CustomerTableImport.h"
#include "import/ImportCounts.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <set>

namespace kelvane::test {
namespace {

// Each test gets its own TestApp and a window built on it. The window is given app.host, which
// counts the requests for a list fill; tests that set texts or need a real fill go through
// window.qtHost().
class MainWindowTest : public testing::Test {
protected:
    TestApp app;
    // Must stay below app: members are built in the order they are declared, and this one takes a
    // reference to the state and the address of the host. Destruction runs the other way round, so
    // the window goes first.
    MainWindow window{app.state, &app.host};

    // Waits until the window asks for its first fill, not until rows are in, so the start texts of
    // the status bar can still be read afterwards.
    void showAndStart()
    {
        window.show();
        ASSERT_TRUE(waitUntil([&] { return app.host.listFillRequests() > 0; }));
    }
};

// The toolbar as texts in order, "|" for a separator.
std::vector<std::string> toolbarLayout(const MainWindow &window)
{
    std::vector<std::string> items;
    for (QAction *action : window.toolbar()->actions()) {
        if (action->isSeparator()) {
            items.push_back("|");
            continue;
        }
        // An action whose widget is no tool button gives "?", so the comparison fails and shows
        // the place instead of reading through a null pointer.
        auto *button = qobject_cast<QToolButton *>(window.toolbar()->widgetForAction(action));
        items.push_back(button ? s(button->text()) : "?");
    }
    return items;
}

// A menu's items in order: "-" for a separator, "name>" followed by its items and "<" for a sub-menu.
void menuLayout(const QMenu *menu, std::vector<std::string> &items)
{
    // Appends to the caller's list, so a sub-menu's items land between its "name>" and its "<". A
    // sub-menu inside a sub-menu would nest in the same way.
    for (QAction *action : menu->actions()) {
        if (action->isSeparator()) {
            items.push_back("-");
        } else if (action->menu()) {
            items.push_back(s(action->text()) + ">");
            menuLayout(action->menu(), items);
            items.push_back("<");
        } else {
            items.push_back(s(action->text()));
        }
    }
}

TEST_F(MainWindowTest, captionAndOuterGeometryAsDesigned)
{
    showAndStart();
    EXPECT_EQ(s(window.windowTitle()), "Kelvane - 多家店铺客户统一管理平台");
    // The frame counts: 1036 by 700 is the outer size, so the client area is smaller wherever the
    // window has a title bar.
    EXPECT_EQ(window.frameGeometry(), QRect(50, 50, 1036, 700));
    // Limits on both sides of 1036 mean that the seller can make the window narrower as well as
    // wider.
    EXPECT_LT(window.minimumWidth(), 1036);
    EXPECT_GT(window.maximumWidth(), 1036);
}

TEST_F(MainWindowTest, toolbarHasEveryButtonAndSeparatorInOrder)
{
    EXPECT_EQ(s(window.toolbar()->objectName()), "工具条1");
    // Fifteen buttons in five groups, parted by four separators. A button added here also changes
    // the number of tooltips expected in everyToolbarButtonTellsWhatItDoes.
    const std::vector<std::string> expected = {
        "添加客户", "修改客户", "|",        "客户详单", "联系客户", "|", "导入导出", "黑白名单", "删除客户", "|",
        "查看状态", "数据统计", "客户分析", "批量备注", "批量复制", "|", "官方网站", "软件说明", "备份数据"};
    EXPECT_EQ(toolbarLayout(window), expected);
}

TEST_F(MainWindowTest, dropDownButtonsShowArrowAndOwnTheirMenu)
{
    // Button text to menu name. The two differ for 导入导出 and 批量复制, whose menus have 菜单 added to the
    // name.
    const std::map<std::string, std::string> dropDowns = {
        {"联系客户", "联系客户"}, {"导入导出", "导入导出菜单"}, {"查看状态", "查看状态"}, {"批量复制", "批量复制菜单"}};
    for (QAction *action : window.toolbar()->actions()) {
        if (action->isSeparator())
            continue;
        QToolButton *button = window.toolbarButton(action->text());
        ASSERT_NE(button, nullptr) << s(action->text());
        const auto found = dropDowns.find(s(button->text()));
        // A button missing from the map must have no menu, so a drop-down that is added without an
        // entry here fails too.
        if (found == dropDowns.end()) {
            EXPECT_EQ(button->menu(), nullptr) << s(button->text());
            continue;
        }
        EXPECT_EQ(button->menu(), window.menu(q(found->second.c_str()))) << found->first;
        // Needed beside the comparison above, which would also hold if the button had no menu and
        // the lookup found none.
        EXPECT_NE(button->menu(), nullptr) << found->first;
        // With InstantPopup a press opens the menu at once and the button's own action is not
        // triggered.
        EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup) << found->first;
    }
}

TEST_F(MainWindowTest, menusHoldTheirItemsInOrder)
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"联系客户", {"联系QQ号", "联系淘宝账号", "-", "查看同一人的账号", "-", "导出该客户的资料", "彻底删除该客户"}},
        {"查看状态",
         {"所有客户", "所有黑名单", "所有白名单", "回头客", "沉睡客户", "新客户", "无订单客户", "疑似同一人", "-",
          "设置天数…"}},
        {"导入导出菜单",
         {"导入订单报表", "导入宝贝报表", "导入QQ号", "-", "导入客户表", "导出当前的客户表", "导出已选的客户表", "-",
          "导入的模板>", "怎样获取订单报表", "怎样获取宝贝报表", "QQ号模板", "客户表模板", "<", "-", "撤销", "重做"}},
        {"批量复制菜单",
         {"批量复制手机号", "批量复制淘宝账号", "批量复制支付宝账号", "批量复制QQ号", "批量复制微信账号",
          "批量复制姓名", "-", "导出手机号", "-", "标记拒收营销", "取消拒收营销"}},
    };
    // Shared by all four menus, because menuAction() finds an item by its text alone: the same
    // text in two menus would leave it open which one is meant.
    std::set<std::string> seen;
    for (const auto &[name, expected] : cases) {
        const QMenu *menu = window.menu(q(name.c_str()));
        ASSERT_NE(menu, nullptr) << name;
        std::vector<std::string> items;
        menuLayout(menu, items);
        EXPECT_EQ(items, expected) << name;
        for (const auto &item : items) {
            // Separators and the marks of a sub-menu are no items to look up. 导入的模板> is passed
            // over by its last character, while the four items inside it are checked.
            if (item == "-" || item == "<" || item.back() == '>')
                continue;
            EXPECT_TRUE(seen.insert(item).second) << "item text used twice: " << item;
            EXPECT_NE(window.menuAction(q(item.c_str())), nullptr) << item;
        }
    }
}

TEST_F(MainWindowTest, viewItemsAreExclusiveChecksWithAllCustomersFirst)
{
    std::vector<QAction *> views;
    for (const char *item : {"所有客户", "所有黑名单", "所有白名单", "回头客"}) {
        QAction *action = window.menuAction(q(item));
        ASSERT_NE(action, nullptr) << item;
        EXPECT_TRUE(action->isCheckable()) << item;
        views.push_back(action);
    }
    EXPECT_TRUE(views[0]->isChecked());
    EXPECT_FALSE(views[1]->isChecked());
    EXPECT_FALSE(views[2]->isChecked());
    // Choosing the white list must take the check from 所有客户, as the views exclude each other.
    views[2]->trigger();
    EXPECT_FALSE(views[0]->isChecked());
    EXPECT_TRUE(views[2]->isChecked());
    views[2]->trigger(); // a checked item stays checked when chosen again
    EXPECT_TRUE(views[2]->isChecked());
}

TEST_F(MainWindowTest, searchBarControlsAtTheirDesignedPlaces)
{
    showAndStart();
    // An empty name skips the check of the object name. The text is compared for push buttons; for
    // the other controls it just labels a failure.
    struct Control {
        QWidget *widget;
        std::string name;
        std::string text;
        QRect place; // window coordinates
    };
    const std::vector<Control> controls = {
        {window.fieldSelector(), "组合框1", "淘宝账号", {39, 70, 88, 20}},
        {window.keywordBox(), "编辑框1", "", {130, 70, 182, 20}},
        {window.searchButton(), "按钮1", "搜索", {315, 68, 40, 24}},
        {window.advancedSearchButton(), "按钮3", "高级搜索", {360, 68, 64, 24}},
        {window.dateFromBox(), "日期框1", "", {541, 70, 115, 20}},
        {window.dateToBox(), "日期框2", "", {681, 70, 115, 20}},
        {window.dateSearchButton(), "按钮2", "搜索", {801, 68, 37, 24}},
        {window.supportButton(), "", "联系在线客服", {844, 69, 77, 22}},
        {window.qqGroupButton(), "", "加入官方QQ群", {927, 69, 90, 22}},
    };
    for (const auto &control : controls) {
        ASSERT_NE(control.widget, nullptr) << control.text;
        if (!control.name.empty()) {
            EXPECT_EQ(s(control.widget->objectName()), control.name);
        }
        if (auto *button = qobject_cast<QPushButton *>(control.widget)) {
            EXPECT_EQ(s(button->text()), control.text);
        }
        // Position in the window's client area together with the size, so a control that is moved
        // or resized by a single pixel fails. The field selector covers x 39 to 126, for example,
        // and the keyword box begins at 130.
        const QRect place(control.widget->mapTo(&window, QPoint(0, 0)), control.widget->size());
        EXPECT_EQ(place, control.place) << control.name << control.text;
    }
    // The loop compares button texts only, so the entry chosen at the start is checked here.
    EXPECT_EQ(s(window.fieldSelector()->currentText()), "淘宝账号");
    EXPECT_TRUE(window.keywordBox()->text().isEmpty());
    EXPECT_TRUE(window.supportButton()->isFlat());
    EXPECT_TRUE(window.qqGroupButton()->isFlat());

    // Found by text, since these labels are not reached through the window's methods. A text that
    // is missing yields an empty rectangle from operator[], which fails the comparison without a
    // crash.
    std::map<std::string, QRect> labels;
    for (QLabel *label : window.centralWidget()->findChildren<QLabel *>())
        labels[s(label->text())] = QRect(label->mapTo(&window, QPoint(0, 0)), label->size());
    EXPECT_EQ(labels["根据"], QRect(7, 72, 32, 16));
    EXPECT_EQ(labels["根据交易时间： 从"], QRect(430, 72, 104, 16));
    EXPECT_EQ(labels["到"], QRect(661, 72, 16, 16));
}

TEST_F(MainWindowTest, fieldSelectorOffersTheTwelveFieldsInOrder)
{
    std::vector<std::string> entries;
    for (int i = 0; i < window.fieldSelector()->count(); ++i)
        entries.push_back(s(window.fieldSelector()->itemText(i)));
    const std::vector<std::string> expected = {"QQ号",       "淘宝账号", "支付宝",   "手机",     "姓名",     "微信",
                                               "购买的店铺", "订单编号", "收货地址", "默认物流", "快递单号", "备注"};
    EXPECT_EQ(entries, expected);
    // Not editable, so the search field is always one of the twelve entries.
    EXPECT_FALSE(window.fieldSelector()->isEditable());
}

TEST_F(MainWindowTest, dateBoxesStartAMonthBackToTodayWithCalendar)
{
    const QDate today = QDate::currentDate();
    // addMonths() falls back to the last day of a shorter month: 31 March gives 28 February, or 29
    // in a leap year.
    EXPECT_EQ(window.dateFromBox()->date(), today.addMonths(-1));
    EXPECT_EQ(window.dateToBox()->date(), today);
    for (QDateEdit *box : {window.dateFromBox(), window.dateToBox()}) {
        EXPECT_TRUE(box->calendarPopup());
        // The text shown must have the year first and two digits for month and day, such as
        // 2024-03-05, whatever the system's own date format is.
        EXPECT_EQ(box->text(), box->date().toString(QStringLiteral("yyyy-MM-dd")));
    }
}

TEST_F(MainWindowTest, customerListShowsTitlesWidthsAndHidesTheId)
{
    QTableView *list = window.customerList();
    EXPECT_EQ(s(list->objectName()), "超级列表框1");
    // The position in this table is the column number other tests use: 4 is 支付宝, 8 is 黑名单, 9 is
    // 备注. The 0 for id is not compared; that column is checked for being hidden.
    const std::vector<std::pair<std::string, int>> columns = {
        {"id", 0},      {"编号", 70},     {"QQ号", 85},     {"淘宝账号", 150}, {"支付宝", 150},
        {"手机", 95},   {"姓名", 60},     {"微信", 100},    {"黑名单", 75},    {"备注", 185},
        {"订单数", 55}, {"消费总额", 80}, {"最近下单", 135}};
    // Stops the test on a different count, because the loop below takes its range from the table
    // and not from the model.
    ASSERT_EQ(list->model()->columnCount(), static_cast<int>(columns.size()));
    for (int column = 0; column < static_cast<int>(columns.size()); ++column) {
        const auto &[title, width] = columns[static_cast<std::size_t>(column)];
        EXPECT_EQ(s(list->model()->headerData(column, Qt::Horizontal).toString()), title);
        if (column == 0) {
            EXPECT_TRUE(list->isColumnHidden(0));
        } else {
            EXPECT_EQ(list->columnWidth(column), width) << title;
        }
    }
    // A click takes the whole row and several rows can be selected together; cells are not edited
    // in the list itself.
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(list->verticalHeader()->isVisible());
}

TEST_F(MainWindowTest, statusBarStartsWithWelcomeAndSlogan)
{
    showAndStart();
    EXPECT_EQ(s(window.statusBar()->objectName()), "状态条1");
    EXPECT_EQ(s(window.statusText(0)), "欢迎使用《Kelvane》");
    EXPECT_EQ(s(window.statusText(1)), "合理维护客户，轻松提升销量！");
    std::vector<QLabel *> parts;
    // The search also finds labels that are hidden, such as the one for the list count, so just
    // the visible ones are taken.
    for (QLabel *label : window.statusBar()->findChildren<QLabel *>()) {
        if (label->isVisible())
            parts.push_back(label);
    }
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->width(), 500);
    // Part 1 begins no earlier than where the 500 pixels of part 0 end.
    EXPECT_GE(parts[1]->x(), parts[0]->x() + 500);
    EXPECT_FALSE(window.progressBar()->isVisible());
}

TEST_F(MainWindowTest, listFillsTheSpaceBetweenSearchBarAndStatusBar)
{
    showAndStart();
    // The designed size, a larger and a smaller one, so the layout has to follow in both
    // directions.
    for (QSize size : {QSize(1036, 700), QSize(1400, 900), QSize(800, 500)}) {
        window.resize(size);
        settle(50);
        QTableView *list = window.customerList();
        const QRect place(list->mapTo(&window, QPoint(0, 0)), list->size());
        // The list begins four pixels below the search bar's buttons, whose lower edge lies at 68
        // + 24 = 92, and stays there at each size.
        EXPECT_EQ(place.top(), 96) << size.width();
        EXPECT_EQ(place.left(), 0) << size.width();
        EXPECT_EQ(place.width(), window.width()) << size.width();
        // QRect::bottom() is the last row inside: a list of height 500 from 96 on has bottom 595,
        // so 1 is added to reach the status bar's first row.
        EXPECT_EQ(place.bottom() + 1, window.statusBar()->y()) << size.width();
        EXPECT_EQ(window.statusBar()->geometry().bottom() + 1, window.height()) << size.width();
    }
}

TEST_F(MainWindowTest, theRemarkColumnTakesTheSpareWidthAndHandSetWidthsStay)
{
    showAndStart();
    QTableView *list = window.customerList();
    QHeaderView *header = list->horizontalHeader();
    // At the designed size the columns, the customers' totals after the remark, need more than the list's
    // width: the list scrolls sideways and the remark keeps its width. A larger window gives the remark what
    // it has to spare, so that the header reaches the right edge of the list.
    window.resize(1036, 700);
    settle(50);
    EXPECT_EQ(header->sectionSize(9), 185);
    // The designed widths add up to 1240, which does not fit into a list 1036 wide.
    EXPECT_GT(header->length(), list->viewport()->width());
    window.resize(1600, 1000);
    settle(50);
    // The other columns take 1240 - 185 = 1055, so a viewport 1600 wide would leave 545 for the
    // remark.
    EXPECT_EQ(header->length(), list->viewport()->width());
    EXPECT_GT(header->sectionSize(9), 185);
    list->setColumnWidth(4, 230); // the seller widens 支付宝
    // With 支付宝 at 230 the other columns take 1135. A viewport 1400 wide still leaves 265, so the
    // remark alone gives way.
    window.resize(1400, 900);
    settle(50);
    EXPECT_EQ(list->columnWidth(4), 230);
    EXPECT_EQ(header->length(), list->viewport()->width());
    EXPECT_GE(header->sectionSize(9), 185);
    // A new fill must neither bring back the designed widths nor leave a gap at the right edge.
    window.qtHost().requestListFill();
    ASSERT_TRUE(waitUntil([&] { return window.qtHost().isListFillIdle(); }));
    EXPECT_EQ(list->columnWidth(4), 230);
    EXPECT_EQ(header->length(), list->viewport()->width());
}

TEST_F(MainWindowTest, aNarrowWindowKeepsTheCutSearchBarButtonsReachable)
{
    showAndStart();
    QToolButton *more = window.searchBarMoreButton();
    window.resize(1036, 700);
    settle(50);
    EXPECT_FALSE(more->isVisible());

    window.resize(800, 500);
    settle(50);
    // The rest of the test works on the button's menu, so it stops here if the button is not
    // shown.
    ASSERT_TRUE(more->isVisible());
    EXPECT_TRUE(window.rect().contains(QRect(more->mapTo(&window, QPoint(0, 0)), more->size())));
    // Stands for opening the menu, so that whatever is put in at that moment is there, without a
    // popup that would wait for input.
    emit more->menu()->aboutToShow();
    std::vector<std::string> items;
    for (QAction *action : more->menu()->actions())
        items.push_back(s(action->text()));
    EXPECT_EQ(items, (std::vector<std::string>{"联系在线客服", "加入官方QQ群"}));
    // The date search moved into sight: the keyword box gave up some of its width.
    for (QWidget *widget : std::initializer_list<QWidget *>{window.dateToBox(), window.dateSearchButton()}) {
        // At its designed place the date search ends at 801 + 37 = 838, beyond a window 800 wide,
        // so both controls must have moved left to end before the button.
        const QRect place(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        EXPECT_LE(place.right(), more->mapTo(&window, QPoint(0, 0)).x());
    }
    // It may shrink from its designed 182 but must stay wide enough to type in.
    EXPECT_GE(window.keywordBox()->width(), 80);
    int clicks = 0;
    QObject::connect(window.qqGroupButton(), &QPushButton::clicked, [&clicks] { ++clicks; });
    // The last entry is 加入官方QQ群. Choosing it must click the hidden button itself, so both ways run
    // the same command.
    more->menu()->actions().back()->trigger();
    EXPECT_EQ(clicks, 1);
}

TEST_F(MainWindowTest, longStatusTextsEndInAnEllipsisWithTheWholeTextAsTooltip)
{
    showAndStart();
    const std::string longText =
        "根据高级搜索，搜索：" + std::string(60, 'a') + "张三李四王五赵六钱七孙八周九吴十 的结果";
    window.qtHost().setStatusText(0, longText);
    window.qtHost().setStatusText(1, "当前共有：3 个客户");
    // The cast is not checked at run time: it holds as long as part 0 is the first label found in
    // the status bar and is a StatusLabel.
    auto *part0 = static_cast<StatusLabel *>(window.statusBar()->findChildren<QLabel *>()[0]);
    ASSERT_TRUE(waitUntil([&] { return !part0->toolTip().isEmpty(); }));
    EXPECT_EQ(s(part0->toolTip()), longText);
    const QString shown = part0->shownText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    // Without its last character, the ellipsis, the shown text must be the beginning of the whole
    // one: it is cut at the end and nowhere else.
    EXPECT_TRUE(q(longText.c_str()).startsWith(shown.chopped(1)));
    // Too long even for its two lines, each of which fits the part.
    ASSERT_EQ(part0->shownLines().size(), StatusLabel::kMaxLines);
    for (const QString &line : part0->shownLines())
        EXPECT_LE(part0->fontMetrics().horizontalAdvance(line), part0->contentsRect().width());
    // statusText() gives back the text as it was set, not the shortened one that is drawn.
    EXPECT_EQ(s(window.statusText(0)), longText);

    window.qtHost().setStatusText(0, "所有的客户");
    // A text that fits has no tooltip, so the one of the long text must be cleared.
    ASSERT_TRUE(waitUntil([&] { return part0->toolTip().isEmpty(); }));
    EXPECT_EQ(s(part0->shownText()), "所有的客户");
}

TEST_F(MainWindowTest, aWiderWindowShowsALongResultTextWhole)
{
    showAndStart();
    const std::string customers = "【客户基本信息】共成功导入：183012个，失败：0个，跳过重复的：16988个。 导入完成！";
    const std::string orders = "【客户详细订单】共成功导入：1000000个，失败：0个，跳过重复的：0个。 导入完成！";
    window.qtHost().setStatusText(0, customers);
    window.qtHost().setStatusText(1, orders);
    // Asking for StatusLabel leaves out the label of the list count, so exactly the two parts come
    // back, part 0 first.
    auto parts = window.statusBar()->findChildren<StatusLabel *>();
    ASSERT_EQ(parts.size(), 2);
    window.resize(1600, 1000);
    // Both texts must be whole at the same time; one part may not grow at the other's cost.
    EXPECT_TRUE(waitUntil([&] { return s(parts[0]->shownText()) == customers && s(parts[1]->shownText()) == orders; }));
    EXPECT_GE(parts[0]->width(), 500);

    // The designed width comes back with a short text.
    window.qtHost().setStatusText(0, "所有的客户");
    // The width gained for the long text is given back, down to exactly 500.
    EXPECT_TRUE(waitUntil([&] { return parts[0]->width() == 500; }));
}

TEST_F(MainWindowTest, theNumbersOfARunningImportStayInSightBesideTheProgressBar)
{
    showAndStart();
    // Once both texts are long, once the left one is short and the right one longer still, so the
    // room has to be shared out by what each text needs.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"【客户基本信息】已成功导入：91506个，失败：0个，跳过重复的：8494个。",
         "【客户详细订单】已成功导入：500000个，失败：0个，跳过重复的：564个。"},
        {"【客户基本信息】已成功导入：3个，失败：0个，跳过重复的：0个。",
         "【客户详细订单】已成功导入：1000000个，失败：12个，跳过重复的：56400个。"},
    };
    auto parts = window.statusBar()->findChildren<StatusLabel *>();
    ASSERT_EQ(parts.size(), 2);
    for (const auto &[customers, orders] : cases) {
        // Set before the texts, so they have to fit into what the progress bar leaves.
        window.qtHost().setProgress(40, 100);
        window.qtHost().setStatusText(0, customers);
        window.qtHost().setStatusText(1, orders);
        EXPECT_TRUE(waitUntil([&] { return s(parts[1]->shownText()) == orders; })) << s(parts[1]->shownText());
        EXPECT_EQ(s(parts[0]->shownText()), customers);
    }
    // Once the work has ended, a short text in part 0 has its designed width again.
    window.qtHost().setProgress(0, 0);
    window.qtHost().setStatusText(0, "所有的客户");
    window.qtHost().setStatusText(1, "当前共有：3 个客户");
    EXPECT_TRUE(waitUntil([&] { return parts[0]->width() == 500; }));
}

// An import's counts take part 1; the number of customers in the list stays in sight beside them.
TEST(MainWindowListCount, staysInSightWhileAResultTakesItsPlace)
{
    TestApp app;
    for (const char *account : {"alice", "bob", "carol"})
        app.addCustomer(account);
    MainWindow window(app.state);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return s(window.statusText(1)) == "当前共有：3 个客户"; }));
    QLabel *count = window.listCountPart();
    // Hidden while part 1 states the number itself, so that it is not shown twice.
    EXPECT_FALSE(count->isVisible());

    // This text says nothing about the size of the list, so the separate count appears, in its
    // shorter wording.
    window.qtHost().setStatusText(1, "【客户详细订单】共成功导入：3个，失败：0个，跳过重复的：0个。 导入完成！");
    EXPECT_TRUE(count->isVisible());
    EXPECT_EQ(s(count->text()), "共 3 个客户");
    // Long work shows its progress bar in that place.
    window.qtHost().setProgress(1, 10);
    EXPECT_FALSE(count->isVisible());
    window.qtHost().setProgress(0, 0);
    EXPECT_TRUE(count->isVisible());

    // The new customer is counted only by the next fill. That fill puts its own count back into
    // part 1, and the separate label goes away again.
    app.addCustomer("dave");
    window.qtHost().requestListFill();
    ASSERT_TRUE(waitUntil([&] { return s(window.statusText(1)) == "当前共有：4 个客户"; }));
    EXPECT_FALSE(count->isVisible());
}

// The final texts of a large import were cut ("跳过重复的：28…", "导入完成！" missing) at the designed size: every
// count and "导入完成！" of the longest texts show, over two lines where one is too short, the count of the
// list beside them.
TEST(MainWindowStatusTexts, theLongestFinalTextsShowWholeBesideTheListCount)
{
    TestApp app;
    for (const char *account : {"alice", "bob", "carol"})
        app.addCustomer(account);
    MainWindow window(app.state);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return s(window.statusText(1)) == "当前共有：3 个客户"; }));
    // Eight digits in each count make the texts about as long as they can get.
    const ImportCounts most{99999999, 99999999, 99999999};
    const TableImportCounts tableMost{99999999, 99999999, 99999999, 99999999};
    // Left and right text of each kind of import. Two of them have nothing for part 1 and leave it
    // empty.
    const std::pair<std::string, std::string> texts[] = {
        {FormatImportResult(kCustomerSubject, most, true), FormatImportResult(kOrderSubject, most, true)},
        {FormatImportResult(kItemSubject, most, true), ""},
        {FormatImportResult(kQqSubject, most, true), ""},
        {formatTableImportText(kTableCustomerSubject, tableMost), formatTableImportText(kTableOrderSubject, tableMost)},
    };
    auto parts = window.statusBar()->findChildren<StatusLabel *>();
    ASSERT_EQ(parts.size(), 2);
    // The designed outer size, and a narrower window.
    for (const int width : {1036, 900}) {
        // resize() sets the size without the frame, so the frame's share comes off first: with 16
        // pixels of frame, 1036 outside means 1020 inside.
        window.resize(width - (window.frameGeometry().width() - window.width()), window.height());
        for (const auto &[left, right] : texts) {
            SCOPED_TRACE(left);
            window.qtHost().setStatusText(0, left);
            window.qtHost().setStatusText(1, right);
            EXPECT_TRUE(waitUntil([&] {
                // An empty tooltip confirms that the text was not shortened, as a cut text carries
                // its whole wording there.
                return s(parts[0]->shownText()) == left && s(parts[1]->shownText()) == right &&
                       parts[0]->toolTip().isEmpty() && parts[1]->toolTip().isEmpty();
            })) << width
                << " " << s(parts[0]->shownText()) << " | " << s(parts[1]->shownText());
            // The texts can be right before the bar has its final height, so the layout gets a
            // moment before places are measured.
            settle(20);
            // The count has to stand beside a result in part 1; with part 1 empty it may be
            // hidden.
            EXPECT_TRUE(window.listCountPart()->isVisible() || right.empty());
            const QRect bar(QPoint(0, 0), window.statusBar()->size());
            for (StatusLabel *part : parts) {
                // Every line drawn lies inside the part, and the part inside the bar, on the window.
                const int lines = static_cast<int>(part->shownLines().size());
                // Two lines at a spacing of 15, for example, need 30 pixels of height inside the
                // part; with less the second line would be cut.
                EXPECT_LE(lines * part->fontMetrics().lineSpacing(), part->contentsRect().height()) << width;
                EXPECT_TRUE(bar.contains(QRect(part->mapTo(window.statusBar(), QPoint(0, 0)), part->size())));
            }
            const QRect count(window.listCountPart()->mapTo(window.statusBar(), QPoint(0, 0)),
                              window.listCountPart()->size());
            // The list count and part 1 lie next to each other and must not share a pixel.
            EXPECT_FALSE(count.intersects(QRect(parts[1]->mapTo(window.statusBar(), QPoint(0, 0)), parts[1]->size())));
            // A bar grown to two lines must take its height from the list and not run out below
            // the window.
            EXPECT_LE(window.statusBar()->mapTo(&window, QPoint(0, window.statusBar()->height())).y(), window.height());
        }
    }
    // A short text takes one line again, and the bar its one-line height.
    window.qtHost().setStatusText(0, "所有的客户");
    window.qtHost().setStatusText(1, "当前共有：3 个客户");
    EXPECT_TRUE(waitUntil([&] { return parts[0]->shownLines().size() == 1 && parts[1]->shownLines().size() == 1; }));
    // Less than two line spacings means the bar has given back the height of the second line.
    EXPECT_TRUE(waitUntil([&] { return window.statusBar()->height() < 2 * parts[0]->fontMetrics().lineSpacing(); }))
        << window.statusBar()->height();
}

TEST_F(MainWindowTest, everyToolbarButtonTellsWhatItDoes)
{
    std::set<std::string> tips;
    for (QAction *action : window.toolbar()->actions()) {
        if (action->isSeparator())
            continue;
        QToolButton *button = window.toolbarButton(action->text());
        ASSERT_NE(button, nullptr);
        const std::string tip = s(button->toolTip());
        EXPECT_FALSE(tip.empty()) << s(button->text());
        // A tooltip that just repeats the button's text tells the seller nothing new.
        EXPECT_NE(tip, s(button->text()));
        EXPECT_EQ(tip.find('\n'), std::string::npos);
        tips.insert(tip);
    }
    // The set drops duplicates, so fifteen entries mean that each of the fifteen buttons has a
    // tooltip of its own.
    EXPECT_EQ(tips.size(), 15u);
}

TEST_F(MainWindowTest, deleteKeyInTheListRunsDeleteCustomers)
{
    showAndStart();
    int deletes = 0;
    // A counter takes the place of the real command, so the test sees that the key reaches the
    // toolbar's command and nothing is deleted.
    window.setToolbarCommand(q("删除客户"), [&deletes] { ++deletes; });
    window.customerList()->setFocus();
    // Sent to the list, which has the focus. No customer was added, so the key must start the
    // command even without a selection.
    QTest::keyClick(window.customerList(), Qt::Key_Delete);
    EXPECT_EQ(deletes, 1);
}

} // namespace
} // namespace kelvane::test
