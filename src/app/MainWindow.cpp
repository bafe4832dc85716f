#include "app/MainWindow.h"

#include "app/CustomerListModel.h"
#include "app/QtHost.h"
#include "app/ToolbarMenuButton.h"
#include "store/AppState.h"
#include "store/Host.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kLeft = 50;
constexpr int kTop = 50;
constexpr int kOuterWidth = 1036;
constexpr int kOuterHeight = 700;
// The search bar sits between the toolbar (60 high) and the list (from 96 down).
constexpr int kToolbarHeight = 60;
constexpr int kSearchBarHeight = 36;
constexpr int kStatusPart0Width = 500;

const char *const kImportBusy = "正在导入中，请耐心等待！";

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

    qtHost_ = new QtHost(state_, QtHostView{this, statusParts_, progress_, listModel_}, this);
    if (externalHost_)
        qtHost_->setFillHost(*externalHost_);
    connect(qtHost_, &QtHost::listFilled, this, &MainWindow::listFilled);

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
            QAction *action = menu->addAction(text);
            menuActions_[text] = action;
            connect(action, &QAction::triggered, this, [this, text] { runMenuCommand(text); });
        }
        return menu;
    };

    addMenu("联系客户", {"联系QQ号", "联系淘宝账号"});
    QMenu *importExport = addMenu("导入导出菜单", {"导入订单报表", "导入宝贝报表", "导入QQ号", "-", "导入客户表",
                                                   "导出当前的客户表", "导出已选的客户表", "-"});
    addMenu("导入的模板", {"怎样获取订单报表", "怎样获取宝贝报表", "QQ号模板", "客户表模板"}, importExport);
    // After the designed items: puts the database back as it was before the last import or delete.
    importExport->addSeparator();
    const QString undo = qs("撤销上次导入");
    menuActions_[undo] = importExport->addAction(undo);
    connect(menuActions_[undo], &QAction::triggered, this, [this, undo] { runMenuCommand(undo); });
    QMenu *view = addMenu("查看状态", {"所有客户", "所有黑名单", "所有白名单", "回头客"});
    addMenu("批量复制菜单", {"批量复制手机号", "批量复制淘宝账号", "批量复制支付宝账号", "批量复制QQ号",
                             "批量复制微信账号", "批量复制姓名"});

    auto *views = new QActionGroup(view);
    views->setExclusive(true);
    for (QAction *action : view->actions()) {
        action->setCheckable(true);
        views->addAction(action);
    }
    menuActions_.at(qs("所有客户"))->setChecked(true);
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
    connect(action, &QAction::triggered, this, [this, text] { runToolbarCommand(text); });
}

void MainWindow::addToolbarMenuButton(const QString &text, const QString &menuName, int icon)
{
    auto *button = new ToolbarMenuButton(
        text, menu(menuName), [this] { return !refuseWhileImporting(); }, toolbar_);
    button->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)));
    button->setIconSize(toolbar_->iconSize());
    QAction *action = toolbar_->addWidget(button);
    action->setText(text);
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
        auto *widget = new QDateEdit(date, bar);
        widget->setObjectName(qs(name));
        widget->setCalendarPopup(true);
        widget->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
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
    return bar;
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
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < kelvane::kCustomerListColumnCount; ++column)
        customerList_->setColumnWidth(column, kelvane::kCustomerListWidths[static_cast<std::size_t>(column)]);
    customerList_->setColumnHidden(0, true);
}

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(qs("状态条1"));
    statusParts_[0] = new QLabel(qs("欢迎使用《Kelvane》"), bar);
    statusParts_[0]->setFixedWidth(kStatusPart0Width);
    statusParts_[1] = new QLabel(qs("合理维护客户，轻松提升销量！"), bar);
    // Long texts are cut at the edge instead of widening the window.
    statusParts_[1]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(statusParts_[0]);
    bar->addWidget(statusParts_[1], 1);
    progress_ = new QProgressBar(bar);
    progress_->setFixedWidth(200);
    progress_->setTextVisible(true);
    progress_->hide();
    bar->addPermanentWidget(progress_);
}

QToolButton *MainWindow::toolbarButton(const QString &text) const
{
    for (QAction *action : toolbar_->actions()) {
        if (!action->isSeparator() && action->text() == text)
            return qobject_cast<QToolButton *>(toolbar_->widgetForAction(action));
    }
    return nullptr;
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

void MainWindow::setToolbarCommand(const QString &buttonText, std::function<void()> command)
{
    toolbarCommands_[buttonText] = std::move(command);
}

void MainWindow::setMenuCommand(const QString &itemText, std::function<void()> command)
{
    menuCommands_[itemText] = std::move(command);
}

void MainWindow::startWorker(std::function<void()> routine)
{
    qtHost_->startWorker(std::move(routine));
}

bool MainWindow::refuseWhileImporting()
{
    if (!state_.importRunning.isRunning())
        return false;
    host().message(kImportBusy, kelvane::MessageStyle::Ok, kelvane::kNoticeCaption);
    return true;
}

void MainWindow::runToolbarCommand(const QString &text)
{
    if (refuseWhileImporting())
        return;
    const auto found = toolbarCommands_.find(text);
    if (found != toolbarCommands_.end() && found->second)
        found->second();
}

void MainWindow::runMenuCommand(const QString &text)
{
    const auto found = menuCommands_.find(text);
    if (found != menuCommands_.end() && found->second)
        found->second();
}

std::vector<kelvane::CustomerRow> MainWindow::selectedRows() const
{
    // Read from the selection's ranges: QItemSelectionModel::selectedRows() tests every cell of every
    // row, which takes a noticeable moment on a selection of 100,000 customers.
    std::vector<int> rowNumbers;
    for (const QItemSelectionRange &range : customerList_->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rowNumbers.push_back(row);
    }
    std::sort(rowNumbers.begin(), rowNumbers.end());
    rowNumbers.erase(std::unique(rowNumbers.begin(), rowNumbers.end()), rowNumbers.end());
    std::vector<kelvane::CustomerRow> rows;
    rows.reserve(rowNumbers.size());
    for (const int row : rowNumbers) {
        if (row < listModel_->rowCount())
            rows.push_back(listModel_->rowAt(row));
    }
    return rows;
}

std::optional<kelvane::CustomerRow> MainWindow::currentRow() const
{
    const QModelIndex current = customerList_->currentIndex();
    if (!current.isValid() || current.row() >= listModel_->rowCount())
        return std::nullopt;
    return listModel_->rowAt(current.row());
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
    if (!kelvane::openDatabaseAtStart(state_, host())) {
        close();
        return;
    }
    host().requestListFill();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    qtHost_->shutDown();
    QMainWindow::closeEvent(event);
}
