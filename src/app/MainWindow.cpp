#include "app/MainWindow.h"

#include "app/CustomerListModel.h"
#include "app/DayBox.h"
#include "app/QtHost.h"
#include "app/StatusLabel.h"
#include "app/ToolbarMenuButton.h"
#include "list/ListFill.h"
#include "list/ListQuery.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "store/OthersCommits.h"
#include "store/TablePrivileges.h"
#include "store/UndoLog.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <span>

namespace {

constexpr int kLeft = 50;
constexpr int kTop = 50;
constexpr int kOuterWidth = 1036;
constexpr int kOuterHeight = 700;
// The search bar sits between the toolbar (60 high) and the list (from 96 down).
constexpr int kToolbarHeight = 60;
constexpr int kSearchBarHeight = 36;
constexpr int kStatusPart0Width = 500;
// The right end of the last search-bar control as designed, and how much a narrow window may take from the
// keyword box before controls go out of sight.
constexpr int kDesignedSearchBarRight = 1019;
constexpr int kKeywordBoxSqueeze = 102;
constexpr int kSearchBarMoreWidth = 22;
// How often an idle window looks whether other programs committed changes.
constexpr int kOthersWatchMs = 1000;

// One line per toolbar button: what a click does.
const std::map<QString, QString> &toolbarTips()
{
    static const std::map<QString, QString> tips = {
        {QString::fromUtf8("添加客户"), QString::fromUtf8("手工录入一个新客户")},
        {QString::fromUtf8("修改客户"), QString::fromUtf8("修改当前选中客户的资料")},
        {QString::fromUtf8("客户详单"), QString::fromUtf8("查看当前客户的全部订单和交易总额")},
        {QString::fromUtf8("联系客户"), QString::fromUtf8("通过QQ或旺旺与当前客户聊天")},
        {QString::fromUtf8("导入导出"), QString::fromUtf8("导入订单报表、宝贝报表、QQ号或客户表，导出客户表")},
        {QString::fromUtf8("黑白名单"), QString::fromUtf8("把选中的客户加入或移出黑名单")},
        {QString::fromUtf8("删除客户"), QString::fromUtf8("删除选中的客户及其全部订单")},
        {QString::fromUtf8("查看状态"),
         QString::fromUtf8("显示所有客户、黑名单、白名单、回头客、沉睡客户、新客户或无订单客户")},
        {QString::fromUtf8("数据统计"), QString::fromUtf8("按地区或店铺统计订单和客户数量")},
        {QString::fromUtf8("客户分析"), QString::fromUtf8("按最近下单、订单数和消费总额把客户分成八组（RFM）")},
        {QString::fromUtf8("批量备注"), QString::fromUtf8("给选中的客户写入同一条备注")},
        {QString::fromUtf8("批量复制"),
         QString::fromUtf8("复制选中客户的手机号、账号、QQ号等到剪贴板，导出手机号，标记拒收营销")},
        {QString::fromUtf8("官方网站"), QString::fromUtf8("在浏览器中打开软件的官方网站")},
        {QString::fromUtf8("软件说明"), QString::fromUtf8("在浏览器中打开软件的使用说明")},
        {QString::fromUtf8("备份数据"), QString::fromUtf8("把客户数据库复制一份保存到别处")},
    };
    return tips;
}

QString toolbarTip(const QString &text)
{
    const auto found = toolbarTips().find(text);
    return found == toolbarTips().end() ? text : found->second;
}

const char *const kFieldNames[] = {"QQ号",       "淘宝账号", "支付宝",   "手机",     "姓名",     "微信",
                                   "购买的店铺", "订单编号", "收货地址", "默认物流", "快递单号", "备注"};
// Sellers look buyers up by their marketplace account more than by anything else.
const char *const kInitialField = "淘宝账号";

QString qs(const char *text)
{
    return QString::fromUtf8(text);
}

// Designed place of a search-bar control, in window coordinates.
QRect designed(int left, int top, int width, int height)
{
    return QRect(left, top - kToolbarHeight, width, height);
}

} // namespace

MainWindow::MainWindow(kelvane::AppState &state, kelvane::Host *host, QWidget *parent)
    : QMainWindow(parent), state_(state), externalHost_(host)
{
    setWindowTitle(qs("Kelvane - 多家店铺客户统一管理平台"));
    buildMenus();
    buildToolbar();

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildSearchBar());
    buildCustomerList();
    // The list takes every pixel between the search bar and the status bar, whatever the window's size.
    layout->addWidget(customerList_, 1);
    setCentralWidget(central);
    buildStatusBar();

    qtHost_ = new QtHost(state_, QtHostView{this, statusParts_, progress_, listModel_, customerList_}, this);
    if (externalHost_)
        qtHost_->setFillHost(*externalHost_);
    connect(qtHost_, &QtHost::listFilled, this, &MainWindow::listFilled);
    connect(qtHost_, &QtHost::listFilled, this, [this] {
        listShown_ = true;
        showListCount();
        // Every change ends with a fill (its own, or the refill after another program's): what the undo menu
        // names is read again after each.
        readUndoOffer();
    });
    connect(qtHost_, &QtHost::statusShown, this, &MainWindow::showListCount);

    move(kLeft, kTop);
    resize(kOuterWidth, kOuterHeight);
}

MainWindow::~MainWindow()
{
    qtHost_->shutDown();
    state_.database.close();
}

kelvane::Host &MainWindow::host()
{
    return externalHost_ ? *externalHost_ : static_cast<kelvane::Host &>(*qtHost_);
}

void MainWindow::buildMenus()
{
    auto addMenu = [this](const char *name, std::initializer_list<const char *> items, QMenu *into = nullptr) {
        auto *menu = new QMenu(qs(name), this);
        menu->setObjectName(qs(name));
        if (into)
            into->addMenu(menu);
        else
            menus_[qs(name)] = menu;
        for (const char *item : items) {
            if (qs(item) == QLatin1String("-")) {
                menu->addSeparator();
                continue;
            }
            const QString text = qs(item);
            menuActions_[text] = menu->addAction(text);
        }
        return menu;
    };

    // After the designed items: what concerns the customer of the current row as a person.
    QMenu *contact = addMenu(
        "联系客户", {"联系QQ号", "联系淘宝账号", "-", "查看同一人的账号", "-", "导出该客户的资料", "彻底删除该客户"});
    contact->setToolTipsVisible(true);
    QMenu *importExport = addMenu("导入导出菜单", {"导入订单报表", "导入宝贝报表", "导入QQ号", "-", "导入客户表",
                                                   "导出当前的客户表", "导出已选的客户表", "-"});
    addMenu("导入的模板", {"怎样获取订单报表", "怎样获取宝贝报表", "QQ号模板", "客户表模板"}, importExport);
    // After the designed items: the last changes taken back and put back again, each item naming its change
    // once the records are read (showUndoOffer); greyed until then.
    importExport->addSeparator();
    for (const char *item : {kelvane::kUndoItem, kelvane::kRedoItem}) {
        QAction *action = importExport->addAction(qs(item));
        action->setObjectName(qs(item));
        action->setEnabled(false);
        menuActions_[qs(item)] = action;
    }
    // A greyed item tells why on hover: the reasons offerOnly() gives are tool tips.
    importExport->setToolTipsVisible(true);
    QMenu *view = addMenu("查看状态", {"所有客户", "所有黑名单", "所有白名单", "回头客", "沉睡客户", "新客户",
                                       "无订单客户", "疑似同一人"});
    auto *views = new QActionGroup(view);
    views->setExclusive(true);
    for (QAction *action : view->actions()) {
        action->setCheckable(true);
        views->addAction(action);
    }
    menuActions_.at(qs("所有客户"))->setChecked(true);
    // The days 沉睡客户 and 新客户 count back, beside the views that count them.
    view->addSeparator();
    const QString days = qs("设置天数…");
    menuActions_[days] = view->addAction(days);
    // After the designed copy items: the phones for a campaign, and the mark of those who want none.
    addMenu("批量复制菜单",
            {"批量复制手机号", "批量复制淘宝账号", "批量复制支付宝账号", "批量复制QQ号", "批量复制微信账号",
             "批量复制姓名", "-", "导出手机号", "-", "标记拒收营销", "取消拒收营销"});
}

void MainWindow::buildToolbar()
{
    toolbar_ = addToolBar(qs("工具条1"));
    toolbar_->setObjectName(qs("工具条1"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->toggleViewAction()->setVisible(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setIconSize(QSize(24, 24));
    toolbar_->setFixedHeight(kToolbarHeight);

    addToolbarButton(qs("添加客户"), QStyle::SP_FileIcon);
    addToolbarButton(qs("修改客户"), QStyle::SP_FileDialogDetailedView);
    toolbar_->addSeparator();
    addToolbarButton(qs("客户详单"), QStyle::SP_FileDialogContentsView);
    addToolbarMenuButton(qs("联系客户"), qs("联系客户"), QStyle::SP_MessageBoxInformation);
    toolbar_->addSeparator();
    addToolbarMenuButton(qs("导入导出"), qs("导入导出菜单"), QStyle::SP_DialogOpenButton);
    addToolbarButton(qs("黑白名单"), QStyle::SP_DialogNoButton);
    addToolbarButton(qs("删除客户"), QStyle::SP_TrashIcon);
    toolbar_->addSeparator();
    addToolbarMenuButton(qs("查看状态"), qs("查看状态"), QStyle::SP_FileDialogListView);
    addToolbarButton(qs("数据统计"), QStyle::SP_FileDialogInfoView);
    addToolbarButton(qs("客户分析"), QStyle::SP_FileDialogDetailedView);
    addToolbarButton(qs("批量备注"), QStyle::SP_DialogApplyButton);
    addToolbarMenuButton(qs("批量复制"), qs("批量复制菜单"), QStyle::SP_FileLinkIcon);
    toolbar_->addSeparator();
    addToolbarButton(qs("官方网站"), QStyle::SP_DirHomeIcon);
    addToolbarButton(qs("软件说明"), QStyle::SP_DialogHelpButton);
    addToolbarButton(qs("备份数据"), QStyle::SP_DialogSaveButton);
}

void MainWindow::addToolbarButton(const QString &text, int icon)
{
    QAction *action = toolbar_->addAction(style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)), text);
    action->setToolTip(toolbarTip(text));
}

void MainWindow::addToolbarMenuButton(const QString &text, const QString &menuName, int icon)
{
    auto *button = new ToolbarMenuButton(
        text, menu(menuName), [this] { return !refuseWhileImporting(); }, toolbar_);
    button->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)));
    button->setIconSize(toolbar_->iconSize());
    QAction *action = toolbar_->addWidget(button);
    action->setText(text);
    button->setToolTip(toolbarTip(text));
}

QWidget *MainWindow::buildSearchBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("searchBar"));
    bar->setFixedHeight(kSearchBarHeight);

    auto label = [bar](const char *text, QRect place) {
        auto *widget = new QLabel(qs(text), bar);
        widget->setGeometry(place);
        widget->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return widget;
    };
    auto button = [bar](const char *name, const char *text, QRect place) {
        auto *widget = new QPushButton(qs(text), bar);
        widget->setObjectName(qs(name));
        widget->setGeometry(place);
        widget->setAutoDefault(false);
        return widget;
    };
    auto dateBox = [bar](const char *name, QDate date, QRect place) {
        auto *widget = new DayBox(date, bar);
        widget->setObjectName(qs(name));
        widget->setGeometry(place);
        return widget;
    };

    label("根据", designed(7, 72, 32, 16));
    fieldSelector_ = new QComboBox(bar);
    fieldSelector_->setObjectName(qs("组合框1"));
    for (const char *name : kFieldNames)
        fieldSelector_->addItem(qs(name));
    fieldSelector_->setCurrentText(qs(kInitialField));
    fieldSelector_->setMaxVisibleItems(12);
    fieldSelector_->setGeometry(designed(39, 70, 88, 20));

    keywordBox_ = new QLineEdit(bar);
    keywordBox_->setObjectName(qs("编辑框1"));
    keywordBox_->setGeometry(designed(130, 70, 182, 20));

    searchButton_ = button("按钮1", "搜索", designed(315, 68, 40, 24));
    advancedSearchButton_ = button("按钮3", "高级搜索", designed(360, 68, 64, 24));
    label("根据交易时间： 从", designed(430, 72, 104, 16));
    // A month back to today: the orders a seller most often looks through.
    const QDate today = QDate::currentDate();
    dateFromBox_ = dateBox("日期框1", today.addMonths(-1), designed(541, 70, 115, 20));
    label("到", designed(661, 72, 16, 16));
    dateToBox_ = dateBox("日期框2", today, designed(681, 70, 115, 20));
    dateSearchButton_ = button("按钮2", "搜索", designed(801, 68, 37, 24));

    supportButton_ = button("联系在线客服", "联系在线客服", designed(844, 69, 77, 22));
    qqGroupButton_ = button("加入官方QQ群", "加入官方QQ群", designed(927, 69, 90, 22));
    for (QPushButton *flat : {supportButton_, qqGroupButton_}) {
        flat->setFlat(true);
        flat->setCursor(Qt::PointingHandCursor);
    }

    // In a window narrower than the designed bar the controls past its right edge stay reachable
    // through this button's menu, the way a toolbar offers the buttons it cannot show.
    searchBarMore_ = new QToolButton(bar);
    searchBarMore_->setObjectName(QStringLiteral("searchBarMore"));
    searchBarMore_->setText(QStringLiteral("»"));
    searchBarMore_->setAutoRaise(false);
    searchBarMore_->setToolTip(qs("更多"));
    searchBarMore_->setPopupMode(QToolButton::InstantPopup);
    auto *more = new QMenu(searchBarMore_);
    searchBarMore_->setMenu(more);
    connect(more, &QMenu::aboutToShow, this, [this, more] { fillSearchBarMore(*more); });
    searchBarMore_->hide();
    for (QWidget *child : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child != searchBarMore_)
            searchBarPlaces_.emplace_back(child, child->geometry());
    }
    bar->installEventFilter(this);
    return bar;
}

std::vector<QPushButton *> MainWindow::searchBarButtonsOutOfSight() const
{
    // Once some button is cut, the "»" button covers the right end of the bar too.
    const int width = searchBarMore_->parentWidget()->width();
    const std::array<QPushButton *, 5> buttons = {searchButton_, advancedSearchButton_, dateSearchButton_,
                                                  supportButton_, qqGroupButton_};
    const bool anyCut = std::any_of(buttons.begin(), buttons.end(),
                                    [width](QPushButton *button) { return button->geometry().right() >= width; });
    std::vector<QPushButton *> hidden;
    if (!anyCut)
        return hidden;
    const int visibleRight = width - kSearchBarMoreWidth - 4;
    for (QPushButton *button : buttons) {
        if (button->geometry().right() >= visibleRight)
            hidden.push_back(button);
    }
    return hidden;
}

void MainWindow::fillSearchBarMore(QMenu &more)
{
    more.clear();
    for (QPushButton *button : searchBarButtonsOutOfSight()) {
        const QString text = button == dateSearchButton_ ? qs("按交易时间搜索") : button->text();
        more.addAction(text, button, &QPushButton::click);
    }
}

void MainWindow::layOutSearchBar()
{
    // A window narrower than the designed bar first takes room from the keyword box (it keeps enough for a
    // usual keyword), moving the controls right of it left, so that the date search stays in sight.
    QWidget *bar = searchBarMore_->parentWidget();
    const int squeeze = std::clamp(kDesignedSearchBarRight - bar->width(), 0, kKeywordBoxSqueeze);
    const int keywordLeft = keywordBox_->geometry().left();
    for (const auto &[widget, place] : searchBarPlaces_) {
        if (widget == keywordBox_)
            widget->setGeometry(place.adjusted(0, 0, -squeeze, 0));
        else if (place.left() > keywordLeft)
            widget->setGeometry(place.translated(-squeeze, 0));
    }
    const std::vector<QPushButton *> outOfSight = searchBarButtonsOutOfSight();
    for (QPushButton *button : {dateSearchButton_, supportButton_, qqGroupButton_}) {
        // A half-shown button is hidden: its menu item stands for it.
        button->setVisible(std::find(outOfSight.begin(), outOfSight.end(), button) == outOfSight.end());
    }
    const bool needed = !outOfSight.empty();
    if (needed) {
        searchBarMore_->setGeometry(bar->width() - kSearchBarMoreWidth - 2, 4, kSearchBarMoreWidth,
                                    kSearchBarHeight - 8);
        searchBarMore_->raise();
    }
    searchBarMore_->setVisible(needed);
}

void MainWindow::fitRemarkColumn()
{
    QHeaderView *header = customerList_->horizontalHeader();
    const int others = header->length() - header->sectionSize(kRemarkColumn);
    const int wanted = std::max(remarkWidth_, customerList_->viewport()->width() - others);
    if (wanted == header->sectionSize(kRemarkColumn))
        return;
    fittingRemark_ = true;
    header->resizeSection(kRemarkColumn, wanted);
    fittingRemark_ = false;
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (searchBarMore_ && watched == searchBarMore_->parentWidget() && event->type() == QEvent::Resize)
        layOutSearchBar();
    if (customerList_ && watched == customerList_->viewport() && event->type() == QEvent::Resize)
        fitRemarkColumn();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::buildCustomerList()
{
    listModel_ = new CustomerListModel(this);
    customerList_ = new QTableView(this);
    customerList_->setObjectName(qs("超级列表框1"));
    customerList_->setModel(listModel_);
    customerList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    customerList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    customerList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    customerList_->setWordWrap(false);
    customerList_->setAlternatingRowColors(true);
    customerList_->verticalHeader()->hide();
    // Fixed row heights keep a list of a million rows as quick as a short one.
    customerList_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    customerList_->verticalHeader()->setDefaultSectionSize(customerList_->fontMetrics().height() + 6);
    QHeaderView *header = customerList_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    // The header marks no selected column; with the list's own selection model it would still test every
    // row of every column at each repaint, a pause of a second once a million customers are selected.
    header->setSelectionModel(new QItemSelectionModel(listModel_, header));
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < kelvane::kCustomerListColumnCount; ++column)
        customerList_->setColumnWidth(column, kelvane::kCustomerListWidths[static_cast<std::size_t>(column)]);
    // The remark takes whatever width a larger window has to spare, though the totals follow it; the header
    // then reaches the right edge. Widths the seller sets by hand stay through every refill.
    header->setStretchLastSection(false);
    connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (fittingRemark_)
            return;
        if (section == kRemarkColumn)
            remarkWidth_ = size;
        fitRemarkColumn();
    });
    customerList_->viewport()->installEventFilter(this);
    // The Delete key deletes the selected customers as the toolbar button does, question included.
    auto *deleteKey = new QShortcut(QKeySequence::Delete, customerList_);
    deleteKey->setContext(Qt::WidgetShortcut);
    connect(deleteKey, &QShortcut::activated, this, [this] { toolbarAction(qs("删除客户"))->trigger(); });
    customerList_->setColumnHidden(0, true);
}

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(qs("状态条1"));
    auto *part0 = new StatusLabel(qs("欢迎使用《Kelvane》"), bar);
    statusParts_[0] = part0;
    statusParts_[1] = new StatusLabel(qs("合理维护客户，轻松提升销量！"), bar);
    // Long texts are cut at the edge instead of widening the window.
    statusParts_[1]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    part0->setDesignedWidth(kStatusPart0Width, statusParts_[1]);
    bar->addWidget(statusParts_[0]);
    bar->addWidget(statusParts_[1], 1);
    // The count of the list, while a command's result takes part 1.
    listCount_ = new QLabel(bar);
    listCount_->setObjectName(QStringLiteral("listCount"));
    listCount_->hide();
    // One click refills the list with what colleagues changed while this program was busy.
    othersHint_ = new QPushButton(qs("其他客服修改了数据，点击刷新"), bar);
    othersHint_->setObjectName(QStringLiteral("othersChangedHint"));
    othersHint_->setFlat(true);
    othersHint_->setCursor(Qt::PointingHandCursor);
    othersHint_->setStyleSheet(QStringLiteral("QPushButton { color: #0645ad; text-decoration: underline; "
                                              "border: none; padding: 0 4px; }"));
    othersHint_->hide();
    connect(othersHint_, &QPushButton::clicked, this, &MainWindow::refillForOthersCommits);
    bar->addPermanentWidget(othersHint_);
    bar->addPermanentWidget(listCount_);
    progress_ = new QProgressBar(bar);
    // Narrow, beside the counts: the running texts keep most of part 1, and it goes when the work ends.
    progress_->setFixedWidth(120);
    progress_->setTextVisible(true);
    progress_->hide();
    bar->addPermanentWidget(progress_);
}

QAction *MainWindow::toolbarAction(const QString &text) const
{
    for (QAction *action : toolbar_->actions()) {
        if (!action->isSeparator() && action->text() == text)
            return action;
    }
    return nullptr;
}

QToolButton *MainWindow::toolbarButton(const QString &text) const
{
    QAction *action = toolbarAction(text);
    return action ? qobject_cast<QToolButton *>(toolbar_->widgetForAction(action)) : nullptr;
}

QMenu *MainWindow::menu(const QString &name) const
{
    const auto found = menus_.find(name);
    return found == menus_.end() ? nullptr : found->second;
}

QAction *MainWindow::menuAction(const QString &itemText) const
{
    const auto found = menuActions_.find(itemText);
    return found == menuActions_.end() ? nullptr : found->second;
}

// A command registered under a text no control carries would leave that control dead without a word: the
// program stops at once instead, so that the mistake cannot get past the first start or any window test.
static void requireControl(const QAction *action, const char *kind, const QString &text)
{
    if (!action)
        qFatal("MainWindow: no %s \"%s\"", kind, qPrintable(text));
}

void MainWindow::setToolbarCommand(const QString &buttonText, std::function<void()> command)
{
    QAction *action = toolbarAction(buttonText);
    requireControl(action, "toolbar button", buttonText);
    // A later command for the same button replaces the earlier one.
    disconnect(action, &QAction::triggered, this, nullptr);
    connect(action, &QAction::triggered, this, [this, command = std::move(command)] {
        if (!refuseWhileImporting())
            command();
    });
}

void MainWindow::setMenuCommand(const QString &itemText, std::function<void()> command)
{
    QAction *action = menuAction(itemText);
    requireControl(action, "menu item", itemText);
    disconnect(action, &QAction::triggered, this, nullptr);
    connect(action, &QAction::triggered, this, std::move(command));
}

void MainWindow::startWorker(std::function<void()> routine)
{
    // Every command runs here: what the undo menu names is read again after each, as after every fill.
    qtHost_->startWorker([this, routine = std::move(routine)] {
        routine();
        postUndoOffer();
    });
}

bool MainWindow::refuseWhileImporting()
{
    if (!state_.importRunning.isRunning())
        return false;
    // The notice would go on saying something no longer true: it closes itself once the import has ended.
    QTimer watch;
    watch.setInterval(100);
    connect(&watch, &QTimer::timeout, this, [this] {
        if (state_.importRunning.isRunning())
            return;
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->text() == qs(kelvane::kImportBusyMessage))
            box->button(QMessageBox::Ok)->click();
    });
    watch.start();
    return kelvane::refuseWhileImporting(state_.importRunning, host());
}

ListSelection MainWindow::selection() const
{
    // Read from the selection's ranges: QItemSelectionModel::selectedRows() tests every cell of every
    // row, and even listing the rows takes a noticeable moment on a selection of millions of customers.
    std::vector<ListSelection::Rows> rows;
    for (const QItemSelectionRange &range : customerList_->selectionModel()->selection())
        rows.push_back({range.top(), range.bottom()});
    return ListSelection(listModel_->ids(), std::move(rows));
}

std::vector<std::int64_t> MainWindow::selectedIds() const
{
    return selection().ids();
}

std::optional<kelvane::CustomerRow> MainWindow::currentRow() const
{
    const QModelIndex current = customerList_->currentIndex();
    if (!current.isValid() || current.row() >= listModel_->rowCount())
        return std::nullopt;
    if (const kelvane::CustomerRow *shown = listModel_->loadedRow(current.row()))
        return *shown;
    const std::int64_t id = listModel_->idAt(current.row());
    std::vector<kelvane::CustomerRow> read;
    if (!kelvane::readCustomersById(state_.database, std::span(&id, 1), read) || read.empty())
        return std::nullopt;
    return read.front();
}

void MainWindow::showListCount()
{
    // Part 1 says how many customers the list holds until a command's result (an import's counts, a
    // remark's result) takes its place: the count then stays in sight beside it. Long work shows its
    // progress bar there instead.
    const int rows = listModel_->rowCount();
    const QString count = QString::fromStdString(kelvane::listCountText(static_cast<std::size_t>(rows)));
    listCount_->setText(qs("共 %1 个客户").arg(rows));
    listCount_->setVisible(listShown_ && !progress_->isVisible() && statusParts_[1]->text() != count);
}

QString MainWindow::statusText(int part) const
{
    if (part < 0 || part >= static_cast<int>(statusParts_.size()))
        return {};
    return statusParts_[static_cast<std::size_t>(part)]->text();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (started_)
        return;
    started_ = true;
    fitOuterSize();
    // The window shows at once; the database opens and the list fills right after.
    QTimer::singleShot(0, this, &MainWindow::startUp);
}

void MainWindow::fitOuterSize()
{
    // The designed size includes the frame, which is known only once the window is on screen.
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(QSize(kOuterWidth, kOuterHeight) - frame);
    move(kLeft, kTop);
}

void MainWindow::startUp()
{
    // Without its database the program cannot do anything: after the message the window closes.
    if (!kelvane::openDatabaseFile(state_, host())) {
        close();
        return;
    }
    offerOnly(kelvane::tablePrivileges(state_.database));
    // Colleagues' imports, edits and undos show within about a second once this program is idle.
    // Marked before the first fill: a commit made while it reads still shows.
    othersMark_ = kelvane::othersCommitsMark(state_.database);
    auto *othersWatch = new QTimer(this);
    connect(othersWatch, &QTimer::timeout, this, &MainWindow::refreshAfterOthersCommits);
    othersWatch->start(kOthersWatchMs);
    // Reading a large list takes a moment: the status bar says so until the count is in.
    host().setStatusText(1, kelvane::kReadingListText);
    // Building the indexes of a large database new to this program takes seconds: the window stays drawn
    // and answering meanwhile, and the first fill follows them.
    kelvane::AppState &state = state_;
    kelvane::Host &fillHost = host();
    startWorker([&state, &fillHost] {
        // After the share done, the list is being read again until its first rows are in.
        if (kelvane::optimizeDatabase(state, fillHost))
            fillHost.setStatusText(1, kelvane::kReadingListText);
        fillHost.requestListFill();
    });
}

void MainWindow::refreshAfterOthersCommits()
{
    // The mark reads without waiting: nothing while a worker holds the connection, and the next tick looks again.
    const std::optional<kelvane::OthersCommitsMark> mark = kelvane::othersCommitsMark(state_.database);
    if (mark) {
        if (othersMark_ && *othersMark_ != *mark)
            othersChanged_ = true;
        othersMark_ = mark;
    }
    if (!othersChanged_)
        return;
    // Busy: a fill, an import or a dialog. A refill now would move the list under the agent's work, so the
    // status bar offers it instead; once idle again the list refills by itself.
    if (!qtHost_->isListFillIdle() || state_.importRunning.isRunning() || QApplication::activeModalWidget()) {
        othersHint_->show();
        return;
    }
    refillForOthersCommits();
}

void MainWindow::refillForOthersCommits()
{
    othersChanged_ = false;
    othersHint_->hide();
    // A refill keeps the current customer, the selection and the place in the list.
    host().requestListFill();
}

void MainWindow::offerOnly(const kelvane::TablePrivileges &rights)
{
    const bool mayImport = rights.add && rights.change;
    const bool mayUndo = rights.add && rights.change && rights.remove;
    const std::pair<QAction *, std::pair<bool, const char *>> commands[] = {
        {toolbarAction(qs("添加客户")), {rights.add, kelvane::kNoAddRightText}},
        {toolbarAction(qs("修改客户")), {rights.change, kelvane::kNoChangeRightText}},
        {toolbarAction(qs("黑白名单")), {rights.change, kelvane::kNoChangeRightText}},
        {toolbarAction(qs("批量备注")), {rights.change, kelvane::kNoChangeRightText}},
        {toolbarAction(qs("删除客户")), {rights.remove, kelvane::kNoDeleteRightText}},
        {menuAction(qs("彻底删除该客户")), {rights.remove, kelvane::kNoDeleteRightText}},
        {menuAction(qs("导入订单报表")), {mayImport, kelvane::kNoImportRightText}},
        {menuAction(qs("导入宝贝报表")), {mayImport, kelvane::kNoImportRightText}},
        {menuAction(qs("导入QQ号")), {mayImport, kelvane::kNoImportRightText}},
        {menuAction(qs("导入客户表")), {mayImport, kelvane::kNoImportRightText}},
    };
    for (const auto &[action, offer] : commands) {
        if (!action)
            continue;
        action->setEnabled(offer.first);
        if (!offer.first)
            action->setToolTip(qs(offer.second) + qs("请联系数据库管理员。"));
    }
    undoRefused_.clear();
    if (!(mayUndo && rights.undoOwn))
        undoRefused_ = qs(mayUndo ? kelvane::kUndoNeedsOwnerText : "没有撤销的权限。") + qs("请联系数据库管理员。");
    showUndoOffer(undoOffer_);
}

void MainWindow::readUndoOffer()
{
    qtHost_->startWorker([this] { postUndoOffer(); });
}

void MainWindow::postUndoOffer()
{
    const kelvane::UndoOffer offer = kelvane::currentUndoOffer(state_);
    QMetaObject::invokeMethod(
        this, [this, offer] { showUndoOffer(offer); }, Qt::QueuedConnection);
}

void MainWindow::showUndoOffer(const kelvane::UndoOffer &offer)
{
    undoOffer_ = offer;
    const std::pair<const char *, const kelvane::UndoMenuItem *> items[] = {{kelvane::kUndoItem, &offer.undo},
                                                                            {kelvane::kRedoItem, &offer.redo}};
    for (const auto &[name, item] : items) {
        QAction *action = menuAction(qs(name));
        // A login without the right is told so whatever the records hold.
        action->setText(qs(undoRefused_.isEmpty() ? item->text.c_str() : name));
        action->setEnabled(undoRefused_.isEmpty() && item->enabled);
        action->setToolTip(!undoRefused_.isEmpty() ? undoRefused_
                           : item->enabled         ? QString()
                                                   : qs(item->reason.c_str()));
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Closing would make the seller wait for the whole import with a window that no longer answers.
    if (refuseWhileImporting()) {
        event->ignore();
        return;
    }
    qtHost_->shutDown();
    QMainWindow::closeEvent(event);
}
