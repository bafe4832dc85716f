#include "app/CustomerOrdersWindow.h"

#include "app/CustomerOrdersModel.h"
#include "app/WindowPlacement.h"

#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The designed 1168 x 650 is the outer size, caption and frame included.
constexpr int kWidth = 1160;
constexpr int kHeight = 620;
constexpr int kHeaderHeight = 88;
constexpr int kInfoHeight = 80;
constexpr int kInfoLines = 6;
// A plain text box lays out its lines with a pixel or two between them beyond the font's line spacing.
constexpr int kInfoLineSlack = 4;
constexpr int kAddressColumn = 4;
// The item attributes, long texts like the address, keep their designed width and show the rest as a tooltip.
constexpr int kAttributesColumn = 8;

QString qs(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

CustomerOrdersWindow::CustomerOrdersWindow(kelvane::AppState &state, kelvane::Host &host,
                                           kelvane::SelectedCustomer customer, kelvane::LinkSettings links,
                                           QWidget *parent)
    : QWidget(parent, Qt::Window), orders_(state, host, std::move(customer)), links_(std::move(links))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdString(orders_.title()));
    resize(kWidth, kHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    buildList();
    layout->addWidget(list_, 1);
    auto *statusBar = new QStatusBar(this);
    statusBar->setObjectName(qs("状态条1"));
    statusBar->setSizeGripEnabled(false);
    status_ = new QLabel(statusBar);
    statusBar->addWidget(status_, 1);
    tradeDates_ = new QLabel(statusBar);
    statusBar->addPermanentWidget(tradeDates_);
    layout->addWidget(statusBar);

    infoBox_->setPlainText(
        QString::fromStdString(orders_.infoText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    infoBox_->setToolTip(infoBox_->toPlainText());
    orders_.refill();
    showRows();
    // Fitted once to every order: a search or a delete shows fewer rows in the same columns, which do not jump.
    fitColumns();

    // Escape closes this window like every other window of the program.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    placeOverParent(*this);
    // The keyboard starts in the orders: the arrow keys move through them at once.
    list_->setFocus();
}

QWidget *CustomerOrdersWindow::buildHeader()
{
    // The header keeps its designed layout; only the list below it follows the window's size.
    auto *header = new QWidget(this);
    header->setObjectName(qs("图片框1"));
    header->setFixedHeight(kHeaderHeight);
    header->setAutoFillBackground(true);
    header->setStyleSheet(QStringLiteral("QWidget#%1 { background: #eef3fa; }").arg(qs("图片框1")));

    infoBox_ = new QPlainTextEdit(header);
    infoBox_->setObjectName(qs("编辑框1"));
    infoBox_->setReadOnly(true);
    QFont compact = infoBox_->font();
    compact.setPixelSize(11);
    infoBox_->setFont(compact);
    infoBox_->document()->setDocumentMargin(1);
    // Its six lines of contact data, "黑名单：" the last, show whole without a scroll bar: the box is as high as
    // they are (the designed 80 pixels hold five and a half), the header a little higher when it must be. A
    // line too long for the box runs on out of sight, its whole text in the tooltip, rather than wrap.
    infoBox_->setLineWrapMode(QPlainTextEdit::NoWrap);
    infoBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    infoBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int infoHeight = std::max(kInfoHeight, kInfoLines * infoBox_->fontMetrics().lineSpacing() + 2 +
                                                     2 * infoBox_->frameWidth() + kInfoLineSlack);
    infoBox_->setGeometry(2, 2, 256, infoHeight);
    header->setFixedHeight(std::max(kHeaderHeight, infoHeight + 8));

    auto *group = new QGroupBox(qs("条件搜索"), header);
    group->setObjectName(qs("分组框1"));
    group->setGeometry(271, 5, 608, 70);
    searchField_ = new QComboBox(group);
    searchField_->setObjectName(qs("组合框1"));
    for (const char *field : kelvane::kOrderSearchFields)
        searchField_->addItem(qs(field));
    searchField_->setGeometry(8, 32, 96, 24);
    searchBox_ = new QLineEdit(group);
    searchBox_->setObjectName(qs("编辑框2"));
    searchBox_->setGeometry(112, 30, 296, 26);
    searchButton_ = new QPushButton(qs("搜索"), group);
    searchButton_->setObjectName(qs("按钮1"));
    searchButton_->setGeometry(424, 26, 72, 32);
    clearButton_ = new QPushButton(qs("清空"), group);
    clearButton_->setObjectName(qs("按钮2"));
    clearButton_->setGeometry(520, 26, 72, 32);

    viewButton_ = new QPushButton(qs("查看在线订单"), header);
    viewButton_->setObjectName(qs("按钮3"));
    viewButton_->setGeometry(897, 5, 96, 30);
    deleteButton_ = new QPushButton(qs("删除订单"), header);
    deleteButton_->setObjectName(qs("按钮4"));
    deleteButton_->setGeometry(896, 45, 96, 30);

    connect(searchButton_, &QPushButton::clicked, this, &CustomerOrdersWindow::search);
    connect(searchBox_, &QLineEdit::returnPressed, this, &CustomerOrdersWindow::search);
    connect(clearButton_, &QPushButton::clicked, this, &CustomerOrdersWindow::clearSearch);
    connect(viewButton_, &QPushButton::clicked, this, &CustomerOrdersWindow::viewCurrent);
    connect(deleteButton_, &QPushButton::clicked, this, &CustomerOrdersWindow::deleteCurrent);
    return header;
}

void CustomerOrdersWindow::buildList()
{
    model_ = new CustomerOrdersModel(this);
    list_ = new QTableView(this);
    list_->setObjectName(qs("超级列表框1"));
    list_->setModel(model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setWordWrap(false);
    list_->setTextElideMode(Qt::ElideRight);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(22);
    list_->horizontalHeader()->setHighlightSections(false);
    for (int column = 0; column < kelvane::kOrderColumnCount; ++column)
        list_->setColumnWidth(column, kelvane::kOrderWidths[static_cast<std::size_t>(column)]);
    // Hidden but still part of the model: column numbers go on counting it, and fitColumns starts
    // at 1 because of it.
    list_->setColumnHidden(0, true);
    // The address is the longest text: it takes whatever width the window has to spare.
    list_->horizontalHeader()->setSectionResizeMode(kAddressColumn, QHeaderView::Stretch);

    // Both entries run the same slots as the header buttons, so they too act on the view's current
    // row.
    popup_ = new QMenu(this);
    popup_->addAction(qs("查看在线订单"), this, &CustomerOrdersWindow::viewCurrent);
    popup_->addAction(qs("删除订单"), this, &CustomerOrdersWindow::deleteCurrent);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the viewport's coordinates; mapping it through list_ itself would
    // put the menu too high by the height of the column header.
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { popup_->popup(list_->viewport()->mapToGlobal(at) + QPoint(3, 3)); });
    // Takes the row from the clicked index and not from currentRow, so the order opened is the one
    // under the pointer.
    connect(list_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            orders_.viewOnline(links_, static_cast<std::size_t>(index.row()));
    });
}

void CustomerOrdersWindow::showRows()
{
    model_->setRows(orders_.rows());
    status_->setText(QString::fromStdString(orders_.statusText()));
    tradeDates_->setText(QString::fromStdString(orders_.tradeDatesText()));
}

void CustomerOrdersWindow::fitColumns()
{
    // A cut amount or order number is of no use: every column but the two long texts widens to its values
    // (never below its designed width). The address takes what is left, the attributes their designed width;
    // both show the rest as a tooltip.
    for (int column = 1; column < kelvane::kOrderColumnCount; ++column) {
        if (column == kAddressColumn)
            continue;
        const int designed = kelvane::kOrderWidths[static_cast<std::size_t>(column)];
        if (column == kAttributesColumn) {
            list_->setColumnWidth(column, designed);
            continue;
        }
        list_->resizeColumnToContents(column);
        list_->setColumnWidth(column, std::max(designed, list_->columnWidth(column)));
    }
}

QString CustomerOrdersWindow::statusText() const
{
    return status_->text();
}

QString CustomerOrdersWindow::tradeDatesText() const
{
    return tradeDates_->text();
}

// The row with the keyboard focus, not the selection: with several rows selected it is still a
// single one. Without a current cell the result is empty, and deleteOrder and viewOnline receive
// it that way.
std::optional<std::size_t> CustomerOrdersWindow::currentRow() const
{
    const QModelIndex current = list_->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return static_cast<std::size_t>(current.row());
}

// The field is passed as its displayed text, so the combo box entries must stay exactly those of
// kOrderSearchFields. Blanks around the keyword, as pasting often brings, are cut off; an empty
// box is passed on as an empty keyword.
void CustomerOrdersWindow::search()
{
    orders_.search(searchField_->currentText().toStdString(), searchBox_->text().trimmed().toStdString());
    showRows();
}

// Empties the keyword only; the field chosen in the combo box stays for the next search.
void CustomerOrdersWindow::clearSearch()
{
    searchBox_->clear();
    orders_.clearSearch();
    showRows();
}

void CustomerOrdersWindow::deleteCurrent()
{
    // When nothing was deleted the list is left alone: showRows would reset the model and lose the
    // user's current row.
    if (orders_.deleteOrder(currentRow()))
        showRows();
}

void CustomerOrdersWindow::viewCurrent()
{
    orders_.viewOnline(links_, currentRow());
}
