#include "app/StatisticsWindow.h"

#include "app/AnalysisChartView.h"
#include "app/AnalysisResultModel.h"
#include "app/DayBox.h"
#include "app/WindowPlacement.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "stats/AnalysisExport.h"
#include "stats/KeywordFiles.h"
#include "store/disk/FileIo.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>

namespace {

// The designed 1036 x 700 is the outer size, caption and frame included; the resize rule is written for it.
constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 30;
constexpr int kWidth = 1036 - kFrameWidth;
constexpr int kHeight = 700 - kFrameHeight;

QString qs(const char *text)
{
    return QString::fromUtf8(text);
}

std::chrono::year_month_day calendarDay(const QDate &date)
{
    return std::chrono::year{date.year()} / static_cast<unsigned>(date.month()) / static_cast<unsigned>(date.day());
}

} // namespace

StatisticsWindow::StatisticsWindow(kelvane::AppState &state, kelvane::Host &host, WorkerStarter startWorker,
                                   QWidget *parent)
    : QWidget(parent, Qt::Window), state_(state), host_(host), startWorker_(std::move(startWorker))
{
    setWindowTitle(qs("订单信息统计"));
    buildPanel();
    buildResults();
    buildStatusBar();
    resize(kWidth, kHeight);
    // Over the main window, as every other window of the program opens, at its designed size.
    centreOverParent(*this);
    loadKeywords();
}

StatisticsWindow::~StatisticsWindow()
{
    // The main window closing takes this one with it without a close event: keep what was typed.
    saveKeywords();
}

void StatisticsWindow::buildPanel()
{
    panel_ = new QTabWidget(this);
    panel_->setObjectName(qs("选择夹1"));
    panel_->setGeometry(8, 8, 280, 640);
    panel_->addTab(new QWidget, qs("智能分析控制台"));
    // The controls sit on the panel at their designed places, measured from the panel's corner.
    QWidget *on = panel_;

    addressOption_ = new QRadioButton(qs("分析收货地址"), on);
    addressOption_->setGeometry(16, 32, 112, 24);
    addressOption_->setChecked(true);
    shopOption_ = new QRadioButton(qs("分析店铺名称"), on);
    shopOption_->setGeometry(136, 32, 112, 24);

    auto *caption = new QLabel(qs("分析的关键字：（一行一个）"), on);
    caption->setGeometry(8, 65, 176, 16);
    provinceButton_ = new QPushButton(qs("默认省份"), on);
    provinceButton_->setGeometry(192, 61, 72, 24);
    provinceButton_->setFlat(true);
    keywordBox_ = new QPlainTextEdit(on);
    keywordBox_->setGeometry(8, 88, 264, 376);
    keywordBox_->setTabChangesFocus(true);
    keywordBox_->installEventFilter(this);

    auto *modeCaption = new QLabel(qs("分析方式："), on);
    modeCaption->setGeometry(8, 472, 64, 24);
    countMode_ = new QComboBox(on);
    countMode_->addItem(qs(kelvane::kCountOrdersText));
    countMode_->addItem(qs(kelvane::kCountCustomersText));
    countMode_->setGeometry(72, 474, 136, 20);

    succeeded_ = new QCheckBox(qs("交易成功"), on);
    succeeded_->setGeometry(8, 508, 80, 16);
    auto *fromCaption = new QLabel(qs("从"), on);
    fromCaption->setGeometry(27, 535, 24, 16);
    auto dateBox = [on](QDate date, QRect place) {
        auto *box = new DayBox(date, on);
        box->setGeometry(place);
        // A whole date and the calendar button fit the designed 90 pixels only in a compact font.
        QFont compact = box->font();
        compact.setPixelSize(10);
        box->setFont(compact);
        // The dates matter only while "交易成功" is ticked.
        box->setEnabled(false);
        return box;
    };
    // A month back to today, as the main window's trade-time search starts.
    const QDate today = QDate::currentDate();
    fromDate_ = dateBox(today.addMonths(-1), QRect(46, 533, 90, 20));
    auto *toCaption = new QLabel(qs("到"), on);
    toCaption->setGeometry(144, 535, 24, 16);
    toDate_ = dateBox(today, QRect(166, 533, 90, 20));
    failed_ = new QCheckBox(qs("交易失败"), on);
    failed_->setGeometry(8, 564, 80, 16);

    statusNote_ = new QLabel(qs("交易状态都不勾，\n将分析所有记录"), on);
    statusNote_->setGeometry(24, 593, 104, 32);
    statusNote_->setStyleSheet(QStringLiteral("color: grey;"));
    startButton_ = new QPushButton(qs("开始分析"), on);
    startButton_->setGeometry(136, 583, 136, 40);

    connect(addressOption_, &QRadioButton::toggled, this, [this] { chooseField(); });
    connect(keywordBox_, &QPlainTextEdit::textChanged, this, [this] { keywordsChanged_ = true; });
    connect(provinceButton_, &QPushButton::clicked, this, &StatisticsWindow::putDefaultProvinces);
    connect(succeeded_, &QCheckBox::toggled, this, [this](bool ticked) {
        fromDate_->setEnabled(ticked);
        toDate_->setEnabled(ticked);
    });
    connect(startButton_, &QPushButton::clicked, this, &StatisticsWindow::startAnalysis);
}

void StatisticsWindow::buildResults()
{
    chart_ = new AnalysisChartView(this);
    chart_->setGeometry(296, 8, 728, 400);

    model_ = new AnalysisResultModel(this);
    resultList_ = new QTableView(this);
    resultList_->setObjectName(qs("超级列表框1"));
    resultList_->setModel(model_);
    resultList_->setGeometry(296, 416, 728, 232);
    resultList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    resultList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    resultList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resultList_->setWordWrap(false);
    resultList_->verticalHeader()->hide();
    resultList_->verticalHeader()->setDefaultSectionSize(22);
    resultList_->horizontalHeader()->setHighlightSections(false);
    for (int column = 0; column < kelvane::kResultColumnCount; ++column)
        resultList_->setColumnWidth(column, kelvane::kResultColumnWidths[column]);

    popup_ = new QMenu(this);
    popup_->addAction(qs("导出表格"), this, &StatisticsWindow::exportSelected);
    popup_->addAction(qs("批量复制"), this, &StatisticsWindow::copySelected);
    resultList_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(resultList_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { popup_->popup(resultList_->viewport()->mapToGlobal(at) + QPoint(3, 3)); });
}

void StatisticsWindow::buildStatusBar()
{
    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(qs("状态条1"));
    statusParts_[0] = new QLabel(qs("欢迎使用《Kelvane》系统"), statusBar_);
    statusParts_[0]->setFixedWidth(500);
    statusParts_[1] = new QLabel(qs("打造自己的客户信息大数据管理平台"), statusBar_);
    statusBar_->addWidget(statusParts_[0]);
    statusBar_->addWidget(statusParts_[1], 1);
}

void StatisticsWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The rule for the outer size W x H: chart and list W - 308 wide, list H - 478 high, panel H - 68 high.
    const int outerWidth = width() + kFrameWidth;
    const int outerHeight = height() + kFrameHeight;
    chart_->resize(std::max(0, outerWidth - 308), chart_->height());
    resultList_->resize(std::max(0, outerWidth - 308), std::max(0, outerHeight - 478));
    panel_->resize(panel_->width(), std::max(0, outerHeight - 68));
    const int barHeight = statusBar_->sizeHint().height();
    statusBar_->setGeometry(0, height() - barHeight, width(), barHeight);
}

QString StatisticsWindow::statusText(int part) const
{
    return statusParts_[static_cast<std::size_t>(part)]->text();
}

void StatisticsWindow::showStatus(int part, const QString &text)
{
    if (part == 0 || part == 1)
        statusParts_[static_cast<std::size_t>(part)]->setText(text);
}

kelvane::AnalysisField StatisticsWindow::selectedField() const
{
    return addressOption_->isChecked() ? kelvane::AnalysisField::Address : kelvane::AnalysisField::ShopName;
}

void StatisticsWindow::loadKeywords()
{
    // Read on a worker: no file is read on the UI thread, whatever stands in its place.
    shownField_ = selectedField();
    const int load = ++keywordLoad_;
    keywordBox_->setPlainText(QString());
    keywordsChanged_ = false;
    keywordBox_->setReadOnly(true);
    keywordBox_->setPlaceholderText(qs("正在读取关键字……"));
    const std::filesystem::path file = kelvane::keywordFile(state_.paths, shownField_);
    startWorker_([window = QPointer<StatisticsWindow>(this), file, load] {
        kelvane::KeywordFileText read = kelvane::readKeywordFile(file);
        QMetaObject::invokeMethod(
            qApp,
            [window, load, read = std::move(read),
             name = QString::fromStdString(kelvane::FileIo::pathToUtf8(file.filename()))] {
                if (window)
                    window->showKeywords(load, read, name);
            },
            Qt::QueuedConnection);
    });
}

void StatisticsWindow::showKeywords(int load, const kelvane::KeywordFileText &file, const QString &name)
{
    if (load != keywordLoad_)
        return; // the other field's list was asked for since
    keywordBox_->setReadOnly(false);
    keywordBox_->setPlaceholderText(QString());
    if (file.state == kelvane::KeywordFileText::State::UnknownEncoding)
        host_.notice(kelvane::kUnknownKeywordEncodingMessage);
    if (const std::string fault = kelvane::keywordFileFault(file.state); !fault.empty())
        host_.notice("无法读取关键字文件 " + name.toStdString() + "：" + fault);
    // Keywords put in meanwhile ("默认省份") stay.
    if (!keywordsChanged_) {
        keywordBox_->setPlainText(
            QString::fromStdString(file.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        keywordsChanged_ = false;
    }
    emit keywordsShown();
}

void StatisticsWindow::saveKeywords()
{
    if (!keywordsChanged_)
        return;
    const QString text = keywordBox_->toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    // A failed write is not reported; the box keeps its text and the next change tries again.
    if (kelvane::writeKeywordFile(kelvane::keywordFile(state_.paths, shownField_), text.toStdString()))
        keywordsChanged_ = false;
}

void StatisticsWindow::chooseField()
{
    if (selectedField() == shownField_)
        return;
    // The list typed for the field shown so far stays in that field's file.
    saveKeywords();
    loadKeywords();
    // Provinces are places, not shops.
    provinceButton_->setVisible(shownField_ == kelvane::AnalysisField::Address);
}

void StatisticsWindow::putDefaultProvinces()
{
    const auto text = kelvane::defaultProvinceText(host_, keywordBox_->toPlainText().toStdString());
    if (!text)
        return;
    keywordBox_->setPlainText(QString::fromStdString(*text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    keywordsChanged_ = true;
    // The seller may go on editing the list; it reaches the file when the box loses the focus.
    keywordBox_->setFocus();
}

bool StatisticsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == keywordBox_ && event->type() == QEvent::FocusOut)
        saveKeywords();
    return QWidget::eventFilter(watched, event);
}

kelvane::AnalysisRequest StatisticsWindow::request() const
{
    kelvane::AnalysisRequest request;
    request.keywords = keywordBox_->toPlainText().toStdString();
    request.field = selectedField();
    request.countMode = kelvane::countModeFromText(countMode_->currentText().toStdString());
    request.tradeSucceeded = succeeded_->isChecked();
    request.tradeFailed = failed_->isChecked();
    request.fromDate = calendarDay(fromDate_->date());
    request.toDate = calendarDay(toDate_->date());
    return request;
}

std::vector<kelvane::AnalysisResultRow> StatisticsWindow::selectedRows() const
{
    QList<int> indices;
    for (const QModelIndex &index : resultList_->selectionModel()->selectedRows())
        indices.append(index.row());
    std::sort(indices.begin(), indices.end());
    std::vector<kelvane::AnalysisResultRow> rows;
    rows.reserve(static_cast<std::size_t>(indices.size()));
    for (const int row : indices)
        rows.push_back(model_->rows()[static_cast<std::size_t>(row)]);
    return rows;
}

void StatisticsWindow::startAnalysis()
{
    // One run at a time: its result would be replaced by the next one anyway.
    if (analysing_)
        return;
    const kelvane::AnalysisRequest request = this->request();
    if (!kelvane::canStartAnalysis(host_, request))
        return;
    analysing_ = true;
    startButton_->setEnabled(false);
    showStatus(0, qs(kelvane::kAnalysisRunningText));
    kelvane::CustomerDatabase &database = state_.database;
    // The window lives until its analysis has handed over its result (a close meanwhile only hides it).
    startWorker_([this, &database, request] {
        kelvane::AnalysisResult result = kelvane::analyseOrders(database, request);
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result)] { showResult(result); }, Qt::QueuedConnection);
    });
}

void StatisticsWindow::showResult(const kelvane::AnalysisResult &result)
{
    analysing_ = false;
    startButton_->setEnabled(true);
    if (result.ok) {
        model_->setRows(result.rows);
        chart_->showRows(result.rows);
        showStatus(0, qs(kelvane::kAnalysisDoneText));
        showStatus(1, QString::fromStdString(kelvane::analysisSummary(result)));
    } else {
        showStatus(0, qs(kelvane::kAnalysisFailedText));
        host_.message(kelvane::readFailureMessage(result.fault), kelvane::MessageStyle::Ok, "提示");
    }
    emit analysisShown();
    if (closeWhenIdle_)
        close();
}

void StatisticsWindow::exportSelected()
{
    kelvane::exportSelectedResults(host_, selectedRows());
}

void StatisticsWindow::copySelected()
{
    // The rows are taken here, on the UI thread; the worker only copies and tells.
    kelvane::Host &host = host_;
    startWorker_([&host, rows = selectedRows()] { kelvane::copySelectedResults(host, rows); });
}

void StatisticsWindow::closeEvent(QCloseEvent *event)
{
    saveKeywords();
    if (analysing_) {
        // The running analysis still reports to this window: it closes for good once the result is in.
        closeWhenIdle_ = true;
        hide();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
