// The statistics window: its controls, the resize rule, the keyword files, the analysis with its list and
// chart, the export and copy of the selected rows, and the main window's "数据统计".
#include "AppTestSupport.h"

#include "app/AdvancedSearchWindow.h"
#include "app/AnalysisChartView.h"
#include "app/AnalysisResultModel.h"
#include "app/Commands.h"
#include "app/MainWindow.h"
#include "app/StatisticsCommands.h"
#include "app/StatisticsWindow.h"
#include "stats/KeywordFiles.h"
#include "store/disk/FileIo.h"
#include "support/TestDatabase.h"
#include "text/GbkCodec.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QThreadPool>
#include <QToolButton>
#include <QValueAxis>

#include <thread>

#include <sys/stat.h>

namespace kelvane::test {
namespace {

// Gives each test an application with a scripted host and a thread pool. The window is handed a
// function that starts its background routines on that pool, and the helpers drive its controls
// and wait for the results to come back to the UI thread.
class StatisticsWindowTest : public testing::Test {
protected:
    TestApp app;
    QThreadPool workers;

    // Routines still running may use the application's state, so they must finish before the
    // members are destroyed.
    void TearDown() override { workers.waitForDone(); }

    std::unique_ptr<StatisticsWindow> open()
    {
        auto window = std::make_unique<StatisticsWindow>(
            app.state, app.host, [this](std::function<void()> routine) { workers.start(std::move(routine)); });
        window->show();
        waitForKeywords(*window);
        return window;
    }

    // The keyword list is read on a worker; the box takes typing once it is in.
    static void waitForKeywords(StatisticsWindow &window)
    {
        // A GoogleTest ASSERT needs a function returning void, which is why this wait is apart
        // from the function that returns the window. A failure here leaves this helper but not the
        // calling test.
        ASSERT_TRUE(waitUntil([&] { return !window.keywordBox()->isReadOnly(); }));
    }

    std::filesystem::path fileOf(AnalysisField field) const { return keywordFile(app.state.paths, field); }

    void writeKeywords(AnalysisField field, const std::string &text)
    {
        // The keyword folder need not exist in a new test application, so it is made before the
        // file is written in GBK.
        std::filesystem::create_directories(fileOf(field).parent_path());
        ASSERT_TRUE(FileIo::writeAll(fileOf(field), utf8ToGbk(text)));
    }

    static void analyse(StatisticsWindow &window)
    {
        bool shown = false;
        // The signal is connected before the click, so it cannot be missed. It also comes after an
        // analysis that failed, which the test with the dropped table relies on.
        QObject::connect(&window, &StatisticsWindow::analysisShown, [&shown] { shown = true; });
        window.startButton()->click();
        ASSERT_TRUE(waitUntil([&] { return shown; }));
    }

    // Takes the display text of each cell, so the tests compare what the seller reads, including
    // the percent format.
    static std::vector<std::vector<std::string>> shownRows(StatisticsWindow &window)
    {
        std::vector<std::vector<std::string>> rows;
        auto *model = window.resultModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            std::vector<std::string> cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells.push_back(s(model->index(row, column).data().toString()));
            rows.push_back(cells);
        }
        return rows;
    }

    static void select(StatisticsWindow &window, std::initializer_list<int> rows)
    {
        // The old selection is cleared first. The Rows flag widens an index in column 0 to its
        // whole row, and the rows are selected in the order given.
        auto *selection = window.resultList()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(window.resultModel()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Moves the focus out of the keyword box, as a click elsewhere does.
    static void leaveKeywordBox(StatisticsWindow &window)
    {
        // The event is sent directly, so the test needs no real focus from the window system. The
        // send is synchronous, and the tests read the file right after it.
        QFocusEvent focusOut(QEvent::FocusOut, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(window.keywordBox(), &focusOut);
    }
};

TEST_F(StatisticsWindowTest, opensWithEveryControlAtItsDesignedPlaceAndState)
{
    auto window = open();
    EXPECT_EQ(s(window->windowTitle()), "订单信息统计");
    // The designed 1036 x 700 less the caption and frame.
    EXPECT_EQ(window->size(), QSize(1028, 670));
    // The designed 640 and 232 pixels of height are what the resize rule makes of a window 8 pixels higher; at
    // the designed window size the rule gives 632 and 222.
    EXPECT_EQ(window->controlPanel()->geometry(), QRect(8, 8, 280, 632));
    EXPECT_EQ(window->controlPanel()->count(), 1);
    EXPECT_EQ(s(window->controlPanel()->tabText(0)), "智能分析控制台");

    // One control with its expected caption and its place inside the panel. A null text means that
    // the caption is not compared, as for the date boxes, whose text depends on today.
    struct Placed {
        QWidget *widget;
        const char *text;
        QRect place;
    };
    const std::vector<Placed> controls = {
        {window->addressOption(), "分析收货地址", {16, 32, 112, 24}},
        {window->shopOption(), "分析店铺名称", {136, 32, 112, 24}},
        {window->provinceButton(), "默认省份", {192, 61, 72, 24}},
        {window->keywordBox(), "", {8, 88, 264, 376}},
        {window->countModeBox(), "订单数量", {72, 474, 136, 20}},
        {window->succeededBox(), "交易成功", {8, 508, 80, 16}},
        {window->fromDateBox(), nullptr, {46, 533, 90, 20}},
        {window->toDateBox(), nullptr, {166, 533, 90, 20}},
        {window->failedBox(), "交易失败", {8, 564, 80, 16}},
        {window->statusNote(), "交易状态都不勾，\n将分析所有记录", {24, 593, 104, 32}},
        {window->startButton(), "开始分析", {136, 583, 136, 40}},
    };
    for (const Placed &control : controls) {
        // A widget's geometry is relative to its parent, so the expected places hold only if the
        // panel is the direct parent.
        EXPECT_EQ(control.widget->parentWidget(), window->controlPanel());
        EXPECT_EQ(control.widget->geometry(), control.place) << (control.text ? control.text : "date");
        QString text;
        // Options, check boxes and push buttons share one base class, so one cast covers them. A
        // date box matches none of the casts and leaves the text empty.
        if (auto *button = qobject_cast<QAbstractButton *>(control.widget))
            text = button->text();
        else if (auto *label = qobject_cast<QLabel *>(control.widget))
            text = label->text();
        else if (auto *box = qobject_cast<QPlainTextEdit *>(control.widget))
            text = box->toPlainText();
        else if (auto *list = qobject_cast<QComboBox *>(control.widget))
            text = list->currentText();
        // An empty expected text is still compared, so the keyword box is checked to be empty; a
        // null one is skipped.
        if (control.text) {
            EXPECT_EQ(s(text), control.text);
        }
    }
    // These labels are not reached through the window's accessors, so they are searched for by
    // their captions among the panel's children.
    for (const char *caption : {"分析的关键字：（一行一个）", "分析方式：", "从", "到"}) {
        bool found = false;
        for (QLabel *label : window->controlPanel()->findChildren<QLabel *>())
            found = found || label->text() == q(caption);
        EXPECT_TRUE(found) << caption;
    }
    EXPECT_TRUE(window->addressOption()->isChecked());
    EXPECT_FALSE(window->shopOption()->isChecked());
    EXPECT_TRUE(window->provinceButton()->isFlat());
    EXPECT_FALSE(window->countModeBox()->isEditable());
    ASSERT_EQ(window->countModeBox()->count(), 2);
    EXPECT_EQ(s(window->countModeBox()->itemText(1)), "客户人数");
    EXPECT_FALSE(window->succeededBox()->isChecked());
    EXPECT_FALSE(window->failedBox()->isChecked());
    // A month back to today; the dates count only while "交易成功" is ticked.
    EXPECT_EQ(window->toDateBox()->date(), QDate::currentDate());
    EXPECT_EQ(window->fromDateBox()->date(), QDate::currentDate().addMonths(-1));
    EXPECT_FALSE(window->fromDateBox()->isEnabled());

    EXPECT_EQ(window->chart()->geometry(), QRect(296, 8, 728, 400));
    EXPECT_EQ(s(window->chart()->chart()->title()), "柱状图");
    // The checks that follow use the bar set, so the test stops here if there is none.
    ASSERT_NE(window->chart()->barSet(), nullptr);
    EXPECT_EQ(window->chart()->series()->count(), 1);
    EXPECT_EQ(s(window->chart()->barSet()->label()), "销售金额");
    EXPECT_EQ(window->chart()->barSet()->color(), QColor(Qt::red));
    EXPECT_EQ(window->chart()->barSet()->count(), 0);
    EXPECT_TRUE(window->chart()->series()->isLabelsVisible());
    // "@value" is the Qt Charts placeholder that writes a bar's own value as its label.
    EXPECT_EQ(s(window->chart()->series()->labelsFormat()), "@value");

    EXPECT_EQ(window->resultList()->geometry(), QRect(296, 416, 728, 222));
    EXPECT_EQ(window->resultModel()->rowCount(), 0);
    // The four columns take 700 of the list's 728 pixels, so they fit at the designed size.
    const std::vector<std::pair<const char *, int>> columns = {
        {"序号", 100}, {"项目名称", 400}, {"数量", 100}, {"比例", 100}};
    ASSERT_EQ(window->resultModel()->columnCount(), 4);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(s(window->resultModel()->headerData(c, Qt::Horizontal).toString()), columns[c].first);
        EXPECT_EQ(window->resultList()->columnWidth(c), columns[c].second);
    }
    EXPECT_EQ(s(window->statusText(0)), "欢迎使用《Kelvane》系统");
    EXPECT_EQ(s(window->statusText(1)), "打造自己的客户信息大数据管理平台");
    std::vector<std::string> items;
    // The order matters to the export and copy tests, which trigger these actions by their index.
    for (QAction *action : window->popupMenu()->actions())
        items.push_back(s(action->text()));
    EXPECT_EQ(items, (std::vector<std::string>{"导出表格", "批量复制"}));
}

TEST_F(StatisticsWindowTest, followsTheResizeRule)
{
    auto window = open();
    // Outer sizes W x H and what the rule gives: chart and list W - 308 wide, list H - 478 and panel H - 68 high.
    for (const QSize outer : {QSize(1036, 700), QSize(1200, 800), QSize(1600, 1000)}) {
        // The frame and caption take 8 by 30 pixels. An outer 1200 x 800 is thus a resize to 1192
        // x 770, after which the chart is 892 wide, the list 322 high and the panel 732 high.
        window->resize(outer - QSize(8, 30));
        settle(20);
        EXPECT_EQ(window->chart()->geometry(), QRect(296, 8, outer.width() - 308, 400));
        EXPECT_EQ(window->resultList()->geometry(), QRect(296, 416, outer.width() - 308, outer.height() - 478));
        EXPECT_EQ(window->controlPanel()->geometry(), QRect(8, 8, 280, outer.height() - 68));
        // The panel grows, but the start button keeps its place and size inside it.
        EXPECT_EQ(window->startButton()->geometry(), QRect(136, 583, 136, 40));
    }
    // Going back to the designed size checks that the rule also shrinks the parts: 700 less 478 is
    // 222, and 700 less 68 is 632.
    window->resize(1028, 670);
    settle(20);
    EXPECT_EQ(window->resultList()->height(), 222);
    EXPECT_EQ(window->controlPanel()->height(), 632);
}

TEST_F(StatisticsWindowTest, eachFieldShowsAndKeepsItsOwnKeywordFile)
{
    writeKeywords(AnalysisField::Address, "河北\r\n广东");
    writeKeywords(AnalysisField::ShopName, "一号店");
    auto window = open();
    EXPECT_EQ(s(window->keywordBox()->toPlainText()), "河北\n广东");

    // The edit is still unsaved when the field is switched, so the switch has to write the address
    // keywords before the box is filled with the shop names.
    window->keywordBox()->setPlainText(q("河北\n广东\n浙江"));
    window->shopOption()->click();
    // Changing the field starts another read on a worker, so the box must be waited for again.
    waitForKeywords(*window);
    EXPECT_EQ(s(window->keywordBox()->toPlainText()), "一号店");
    // The province list makes sense for addresses alone, so its button goes away with the shop
    // field and comes back with the address field.
    EXPECT_FALSE(window->provinceButton()->isVisible());

    window->addressOption()->click();
    waitForKeywords(*window);
    EXPECT_EQ(s(window->keywordBox()->toPlainText()), "河北\n广东\n浙江");
    EXPECT_TRUE(window->provinceButton()->isVisible());
    // The box works with bare line feeds while the file has CRLF, so the line ends are converted
    // in both directions.
    EXPECT_EQ(FileIo::readAll(fileOf(AnalysisField::Address)), utf8ToGbk("河北\r\n广东\r\n浙江"));
    // Showing the shop keywords without editing them leaves their file as it was.
    EXPECT_EQ(FileIo::readAll(fileOf(AnalysisField::ShopName)), utf8ToGbk("一号店"));
}

TEST_F(StatisticsWindowTest, theTextIsWrittenUnchangedWhenTheBoxLosesTheFocus)
{
    auto window = open();
    // The blank line, the spaces around a keyword and the final line end are all there to show
    // that saving does not tidy the text.
    window->keywordBox()->setPlainText(q("河北\n\n 广东 \n"));
    // Changing the text alone writes nothing; the loss of focus below does.
    EXPECT_FALSE(std::filesystem::exists(fileOf(AnalysisField::Address)));
    leaveKeywordBox(*window);
    EXPECT_EQ(FileIo::readAll(fileOf(AnalysisField::Address)), utf8ToGbk("河北\r\n\r\n 广东 \r\n"));
}

TEST_F(StatisticsWindowTest, typedKeywordsAreKeptWhenTheWindowGoesWithoutAClose)
{
    auto window = open();
    window->keywordBox()->setPlainText(q("河北"));
    // Destroying the window sends no close event, so the text has to be saved on the way out by
    // the destruction itself. The file must be complete once this call returns.
    window.reset();
    EXPECT_EQ(FileIo::readAll(fileOf(AnalysisField::Address)), utf8ToGbk("河北"));
}

TEST_F(StatisticsWindowTest, withoutKeywordFilesTheBoxIsEmptyAndNothingIsWritten)
{
    auto window = open();
    EXPECT_EQ(s(window->keywordBox()->toPlainText()), "");
    // Losing the focus, changing the field and closing are three occasions to save. With nothing
    // typed, none of them may create a file.
    leaveKeywordBox(*window);
    window->shopOption()->click();
    window->close();
    // A missing keyword file is the normal state of a new installation, so no message is shown for
    // it.
    EXPECT_TRUE(app.host.messages().empty());
    EXPECT_FALSE(std::filesystem::exists(fileOf(AnalysisField::Address)));
    EXPECT_FALSE(std::filesystem::exists(fileOf(AnalysisField::ShopName)));
}

TEST_F(StatisticsWindowTest, aKeywordFileInUtf8ShowsItsKeywordsWithoutAMessage)
{
    std::filesystem::create_directories(fileOf(AnalysisField::Address).parent_path());
    // The file starts with the UTF-8 byte order mark, which must not turn up in the box as part of
    // the first keyword.
    ASSERT_TRUE(FileIo::writeAll(fileOf(AnalysisField::Address), "\xEF\xBB\xBF河北\r\n广东"));
    auto window = open();
    EXPECT_EQ(s(window->keywordBox()->toPlainText()), "河北\n广东");
    EXPECT_TRUE(app.host.messages().empty());
}

TEST_F(StatisticsWindowTest, aKeywordFileInAnUnknownEncodingShowsAnEmptyBoxAndSaysSo)
{
    std::filesystem::create_directories(fileOf(AnalysisField::Address).parent_path());
    ASSERT_TRUE(FileIo::writeAll(fileOf(AnalysisField::Address), "\x81\x20\x81\x7F"));
    auto window = open();
    EXPECT_EQ(s(window->keywordBox()->toPlainText()), "");
    // The seller gets exactly one message. The box also became writable again, or the wait while
    // opening the window would have failed.
    EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"关键字文件的编码无法识别"});
    EXPECT_EQ(app.host.messages()[0].caption, "lumora提醒您：");
}

// The window reads its keyword file on a worker: until the worker has run, the box waits empty and takes no
// typing, and the window is on the screen.
TEST_F(StatisticsWindowTest, theKeywordFileIsReadOffTheUiThread)
{
    writeKeywords(AnalysisField::Address, "河北\r\n广东");
    // The routines are collected here and not run, so the test can look at the window in the state
    // before its file has been read.
    std::vector<std::function<void()>> started;
    // The window is built by hand because the fixture's helper would wait for keywords that cannot
    // arrive yet.
    StatisticsWindow window(app.state, app.host,
                            [&started](std::function<void()> routine) { started.push_back(std::move(routine)); });
    window.show();

    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(s(window.keywordBox()->toPlainText()), "");
    EXPECT_TRUE(window.keywordBox()->isReadOnly());
    EXPECT_EQ(s(window.keywordBox()->placeholderText()), "正在读取关键字……");
    // Opening the window must start one routine, the read; the check also guards the access to the
    // first entry below.
    ASSERT_EQ(started.size(), 1u);

    // The routine runs on a real second thread, as it would in the program. Joining it serves no
    // events, so the routine must hand over its result without waiting for the UI thread.
    std::thread worker(started[0]);
    worker.join();
    // The text reaches the box once the UI thread serves events again, which this wait does.
    waitForKeywords(window);
    EXPECT_EQ(s(window.keywordBox()->toPlainText()), "河北\n广东");
    EXPECT_EQ(s(window.keywordBox()->placeholderText()), "");
}

// A pipe in place of the keyword file (a read of it would wait for ever) or a file beyond any keyword list
// is not read: the box is empty and the seller is told why.
TEST_F(StatisticsWindowTest, aPipeOrAHugeFileInPlaceOfTheKeywordFileIsToldAndNotRead)
{
    std::filesystem::create_directories(fileOf(AnalysisField::Address).parent_path());
    ASSERT_EQ(::mkfifo(fileOf(AnalysisField::Address).c_str(), 0600), 0);
    ASSERT_TRUE(FileIo::writeAll(fileOf(AnalysisField::ShopName), "x"));
    // The size is one byte beyond the limit, the smallest size that must be refused. Stretching a
    // file of one byte avoids writing 64 MB.
    std::filesystem::resize_file(fileOf(AnalysisField::ShopName), kMaxKeywordFileBytes + 1); // sparse

    auto window = open();
    EXPECT_EQ(s(window->keywordBox()->toPlainText()), "");
    // The second field meets the oversized file, so a single window goes through both refusals,
    // and the messages must come in that order.
    window->shopOption()->click();
    waitForKeywords(*window);

    EXPECT_EQ(s(window->keywordBox()->toPlainText()), "");
    EXPECT_EQ(app.host.messageTexts(), (std::vector<std::string>{
                                           "无法读取关键字文件 a.qz：不是普通文件（而是文件夹、管道或设备）",
                                           "无法读取关键字文件 b.qz：超过了 64 MB",
                                       }));
}

TEST_F(StatisticsWindowTest, defaultProvincesAskBeforeReplacingKeywords)
{
    writeKeywords(AnalysisField::Address, "河北");
    auto window = open();
    // The scripted host takes its answer from a queue, so the answer has to be there before the
    // click asks the question.
    app.host.answerNext(MessageResult::No);
    window->provinceButton()->click();
    EXPECT_EQ(app.host.messageTexts(), (std::vector<std::string>{"是否替换当前所有的关键字？替换后无法恢复！"}));
    EXPECT_EQ(s(window->keywordBox()->toPlainText()), "河北");
    // After a No, leaving the box must still find the old keyword and keep the file as it was.
    leaveKeywordBox(*window);
    EXPECT_EQ(FileIo::readAll(fileOf(AnalysisField::Address)), utf8ToGbk("河北"));

    app.host.answerNext(MessageResult::Yes);
    window->provinceButton()->click();
    leaveKeywordBox(*window);
    // The list goes into the box and out again through the line end conversion, and the file must
    // hold the same text as the constant, encoded in GBK.
    EXPECT_EQ(FileIo::readAll(fileOf(AnalysisField::Address)), utf8ToGbk(kDefaultProvinceList));
    // A line end after the last province would make a 35th, empty piece, so this also shows that
    // there is none.
    EXPECT_EQ(window->keywordBox()->toPlainText().split(QLatin1Char('\n')).size(), 34);
}

TEST_F(StatisticsWindowTest, defaultProvincesGoIntoAnEmptyBoxWithoutAQuestion)
{
    auto window = open();
    // There is nothing to lose in an empty box, so the question is left out.
    window->provinceButton()->click();
    EXPECT_TRUE(app.host.messages().empty());
    EXPECT_TRUE(window->keywordBox()->toPlainText().startsWith(q("河北\n山西\n")));
}

TEST_F(StatisticsWindowTest, theDatesCanBeChangedOnlyWhileSucceededIsTicked)
{
    auto window = open();
    // A click toggles the tick: the first enables the dates and the second disables them again.
    window->succeededBox()->click();
    EXPECT_TRUE(window->fromDateBox()->isEnabled());
    EXPECT_TRUE(window->toDateBox()->isEnabled());
    window->succeededBox()->click();
    EXPECT_FALSE(window->toDateBox()->isEnabled());
}

// Enabled or greyed out, each date box shows its whole date at its designed width.
TEST_F(StatisticsWindowTest, theDateBoxesShowTheirWholeDate)
{
    auto window = open();
    // The inner line edit has its final size only after the window has been laid out and shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (const bool ticked : {false, true}) {
        window->succeededBox()->setChecked(ticked);
        for (QDateEdit *box : {window->fromDateBox(), window->toDateBox()}) {
            // Two-digit month and day make the date as long as it gets. Setting it from code works
            // on a disabled box as well.
            box->setDate(QDate(2026, 12, 28));
            auto *edit = box->findChild<QLineEdit *>();
            ASSERT_NE(edit, nullptr);
            const int textWidth = edit->fontMetrics().horizontalAdvance(edit->text());
            // QLineEdit keeps a margin of two pixels on each side of its text.
            EXPECT_LE(textWidth + 4, edit->contentsRect().width()) << ticked << " " << s(edit->text());
            EXPECT_EQ(box->width(), 90);
        }
    }
}

TEST_F(StatisticsWindowTest, readsTheRequestFromTheControls)
{
    auto window = open();
    // The address keywords are typed first, to show that the request carries the text of the field
    // chosen last and not this one.
    window->keywordBox()->setPlainText(q("河北"));
    window->shopOption()->click();
    // Setting the text from code works even while the box is read-only and waiting for the shop
    // keywords.
    window->keywordBox()->setPlainText(q("一号店"));
    // Entry 1 is "客户人数", which must come out as counting customers and not orders.
    window->countModeBox()->setCurrentIndex(1);
    window->succeededBox()->click();
    window->failedBox()->click();
    window->fromDateBox()->setDate(QDate(2024, 3, 1));
    window->toDateBox()->setDate(QDate(2024, 3, 31));
    const AnalysisRequest request = window->request();
    EXPECT_EQ(request.keywords, "一号店");
    EXPECT_EQ(request.field, AnalysisField::ShopName);
    EXPECT_EQ(request.countMode, CountMode::Customers);
    EXPECT_TRUE(request.tradeSucceeded);
    EXPECT_TRUE(request.tradeFailed);
    EXPECT_EQ(request.fromDate, std::chrono::year_month_day(std::chrono::year(2024) / 3 / 1));
    EXPECT_EQ(request.toDate, std::chrono::year_month_day(std::chrono::year(2024) / 3 / 31));
}

TEST_F(StatisticsWindowTest, anAnalysisFillsTheListTheChartAndTheStatusBar)
{
    // Two of the three orders go to 广东 and one to 河北, so the expected shares are two thirds and
    // one third.
    app.addOrder("a", "1", 0, "", "广东省深圳市南山区");
    app.addOrder("b", "2", 0, "", "河北省石家庄市");
    app.addOrder("c", "3", 0, "", "广东省广州市");
    auto window = open();
    // The tester listens to the model's signals while the result is filled in, and reports
    // breaches of the model rules as warnings.
    QAbstractItemModelTester tester(window->resultModel(), QAbstractItemModelTester::FailureReportingMode::Warning);
    window->keywordBox()->setPlainText(q("河北\n广东\n黑龙江"));

    window->startButton()->click();
    // One run at a time: the button waits for the result.
    EXPECT_FALSE(window->startButton()->isEnabled());
    EXPECT_EQ(s(window->statusText(0)), "正在分析中，请稍等……");
    ASSERT_TRUE(waitUntil([&] { return !window->isAnalysing(); }));

    EXPECT_TRUE(window->startButton()->isEnabled());
    // The rows keep the order of the keywords and are not sorted by count. 1 of 3 gives 33.33%, 2
    // of 3 gives 66.67%, and a keyword without a match keeps its row with 0.00%.
    EXPECT_EQ(shownRows(*window),
              (std::vector<std::vector<std::string>>{
                  {"1", "河北", "1", "33.33%"}, {"2", "广东", "2", "66.67%"}, {"3", "黑龙江", "0", "0.00%"}}));
    EXPECT_EQ(s(window->statusText(0)), "已完成分析！");
    EXPECT_EQ(s(window->statusText(1)), "共分析：3 个项目，总数量为：3 个");
    QBarSet *bars = window->chart()->barSet();
    ASSERT_EQ(bars->count(), 3);
    EXPECT_EQ(bars->at(0), 1);
    EXPECT_EQ(bars->at(1), 2);
    EXPECT_EQ(bars->at(2), 0);
    EXPECT_EQ(window->chart()->keywordLabels(), (QStringList{q("河北"), q("广东"), q("黑龙江")}));
    // The note appears when some items are not plotted; three items are all drawn.
    EXPECT_EQ(window->chart()->note(), QString());
    // The axis must reach at least the largest count, or its bar would be cut.
    EXPECT_GE(window->chart()->valueAxis()->max(), 2);
}

TEST_F(StatisticsWindowTest, ordersThatCannotBeReadAreReportedAndThePreviousResultStays)
{
    app.addOrder("a", "1", 0, "", "河北省石家庄市");
    auto window = open();
    window->keywordBox()->setPlainText(q("河北"));
    analyse(*window);
    // Dropping the table makes the next read of the orders fail, after a first analysis has left a
    // result to keep.
    ASSERT_TRUE(app.db().execute("DROP TABLE vexa_com"));

    analyse(*window);

    EXPECT_EQ(s(window->statusText(0)), "分析失败！");
    // The first analysis must have shown no message, so the only one comes from the failure.
    ASSERT_EQ(app.host.messages().size(), 1u);
    EXPECT_EQ(app.host.messages()[0].text, "记录集没打开！");
    EXPECT_EQ(app.host.messages()[0].caption, "提示");
    // This row comes from the first run: a failed analysis changes the status text but not the
    // list.
    EXPECT_EQ(shownRows(*window), (std::vector<std::vector<std::string>>{{"1", "河北", "1", "100.00%"}}));
    // The button was disabled for the run and has to come back after a failure too.
    EXPECT_TRUE(window->startButton()->isEnabled());
}

TEST_F(StatisticsWindowTest, narrowBarsHaveTheirKeywordWrittenTopToBottom)
{
    auto window = open();
    window->keywordBox()->setPlainText(QString::fromUtf8(kDefaultProvinceList));
    // 34 bars share a chart 728 pixels wide, about 21 pixels for each at the very most, so a
    // keyword of three characters does not fit across.
    analyse(*window);
    const QStringList labels = window->chart()->keywordLabels();
    ASSERT_EQ(labels.size(), 34);
    // The labels count from 0, so this is the fifth province. Its line breaks put one character on
    // each line.
    EXPECT_EQ(labels[4], q("黑\n龙\n江"));
    EXPECT_EQ(labels[31], q("内\n蒙\n古"));
}

// Every text the chart draws: bar values, axis labels, keywords.
QStringList drawnTexts(AnalysisChartView &chart)
{
    QStringList texts;
    // Qt Charts draws its texts with more than one kind of scene item, so both kinds are
    // collected. Hidden items are left out because the seller does not see them.
    for (QGraphicsItem *item : chart.scene()->items()) {
        if (auto *text = dynamic_cast<QGraphicsTextItem *>(item); text && text->isVisible())
            texts.append(text->toPlainText());
        else if (auto *simple = dynamic_cast<QGraphicsSimpleTextItem *>(item); simple && simple->isVisible())
            texts.append(simple->text());
    }
    return texts;
}

TEST(AnalysisChart, largeCountsAreWrittenAsPlainIntegersOnRoundSteps)
{
    AnalysisChartView chart;
    chart.resize(728, 400);
    chart.show();
    // The counts add up to 1300000, and the largest reaches seven digits, where a short number
    // format would switch to an exponent.
    chart.showRows({{1, "浙江", 1000000, "76.92%"}, {2, "江苏", 250000, "19.23%"}, {3, "上海", 50000, "3.85%"}});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    // The chart places its items while events are served, so the texts are read after a short
    // wait.
    settle(100);

    const QStringList texts = drawnTexts(chart);
    for (const char *value : {"1000000", "250000", "50000"})
        EXPECT_TRUE(texts.contains(q(value))) << value << " " << s(texts.join(' '));
    // The value axis counts in round steps up to a little above the largest bar.
    for (const char *step : {"0", "500000", "1000000", "1500000"})
        EXPECT_TRUE(texts.contains(q(step))) << step;
    // An "e" in a text would mean a count written in exponent form, such as 1e+06.
    for (const QString &text : texts)
        EXPECT_FALSE(text.contains(QLatin1Char('e'))) << s(text);
}

// The values stand upright over wide bars, also after a result whose narrow bars had them written upwards.
TEST(AnalysisChart, valuesOverWideBarsAreWrittenAcrossAfterNarrowOnes)
{
    AnalysisChartView chart;
    chart.resize(728, 400);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    std::vector<AnalysisResultRow> narrow;
    // 34 six-digit values are too wide to stand side by side, so this first result turns the value
    // labels upwards.
    for (int i = 0; i < 34; ++i)
        narrow.push_back({i + 1, "省" + std::to_string(i), 100000 + i, "1%"});
    chart.showRows(narrow);
    settle(50);
    const std::vector<AnalysisResultRow> wide = {{1, "浙江", 1000000, "80%"}, {2, "江苏", 250000, "20%"}};
    // "250000" is no step of the value axis: only the bar's own label writes it.
    const auto labelAngles = [&chart] {
        // The angles of all matching labels are collected. Comparing with a list of one angle thus
        // also checks that the value is drawn exactly once.
        std::vector<qreal> angles;
        for (QGraphicsItem *item : chart.scene()->items()) {
            auto *text = dynamic_cast<QGraphicsTextItem *>(item);
            if (text && text->isVisible() && text->toPlainText() == q("250000"))
                angles.push_back(text->rotation());
        }
        return angles;
    };
    chart.showRows(wide);
    settle(50);
    EXPECT_EQ(labelAngles(), std::vector<qreal>{0});
    // Narrowed, then widened again with the same result.
    chart.resize(150, 400);
    settle(50);
    // Qt counts rotation clockwise, so -90 is a text that reads from bottom to top.
    EXPECT_EQ(labelAngles(), std::vector<qreal>{-90});
    // No new rows are shown here: the change of size alone has to choose the direction again.
    chart.resize(728, 400);
    settle(50);
    EXPECT_EQ(labelAngles(), std::vector<qreal>{0});
}

// The bar values the chart draws whole (those a clip of the chart cuts are given as "cut: VALUE").
std::vector<std::string> drawnValueLabels(AnalysisChartView &chart)
{
    // The values are drawn beside the bars, by the item that draws them; the axes draw their steps apart.
    QGraphicsItem *bars = nullptr;
    // A bar is recognised by its red fill, and its parent item is the one that also holds the
    // value labels. The axis texts have other parents and are skipped below.
    for (QGraphicsItem *item : chart.scene()->items()) {
        auto *bar = dynamic_cast<QGraphicsRectItem *>(item);
        if (bar && bar->brush().color() == QColor(Qt::red) && bar->parentItem())
            bars = bar->parentItem();
    }
    std::vector<std::string> drawn;
    for (QGraphicsItem *item : chart.scene()->items()) {
        auto *text = dynamic_cast<QGraphicsTextItem *>(item);
        if (!text || !bars || text->parentItem() != bars || !text->isVisible() || text->toPlainText().isEmpty())
            continue;
        // A text item's bounds include an empty margin on each side. It is taken off so that a
        // label counts as cut only if its characters are.
        const qreal margin = text->document()->documentMargin();
        const QRectF ink = text->mapRectToScene(text->boundingRect().adjusted(margin, margin, -margin, -margin));
        // A clip path is in the label's own coordinates, so it is mapped to the scene before the
        // two areas are compared. A label without a clip is limited by the scene itself.
        const QRectF visible =
            text->isClipped() ? text->mapRectToScene(text->clipPath().boundingRect()) : chart.scene()->sceneRect();
        drawn.push_back((visible.contains(ink) ? "" : "cut: ") + s(text->toPlainText()));
    }
    // The scene gives its items in an order of its own, so the texts are sorted, as the expected
    // counts are.
    std::sort(drawn.begin(), drawn.end());
    return drawn;
}

// 34 provinces around `count`, the largest `count` itself.
std::vector<AnalysisResultRow> provincesAround(std::int64_t count)
{
    std::vector<AnalysisResultRow> rows;
    // Row 0 subtracts nothing and keeps the full count; the others lie at most a tenth below it.
    // For 12935 the remainder is taken by 1294, so row 1 has 12935 - 37 = 12898 and row 33 has
    // 12935 - 1221 = 11714.
    for (int i = 0; i < 34; ++i)
        rows.push_back({i + 1, "省" + std::to_string(i), count - (i * 37) % (count / 10 + 1), "2.94%"});
    return rows;
}

std::vector<std::string> countsOf(const std::vector<AnalysisResultRow> &rows)
{
    std::vector<std::string> counts;
    for (const AnalysisResultRow &row : rows)
        counts.push_back(std::to_string(row.count));
    // The counts are sorted as texts and not as numbers, to match the order of the drawn labels.
    std::sort(counts.begin(), counts.end());
    return counts;
}

// Bars of about 12,900 had their values cut at the top of a 15,000 axis ("1291" for 12911): each value is
// drawn whole above its bar, written upwards over narrow bars and across over wide ones, at the window's
// designed size and wider; bars narrower than a line of text leave their values to the list.
TEST(AnalysisChart, everyValueIsDrawnWholeAboveItsBar)
{
    AnalysisChartView chart;
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    struct Case {
        std::vector<AnalysisResultRow> rows;
        QSize size; // the chart's: the window's width less 308, always 400 high
        bool valuesDrawn;
    };
    const std::vector<AnalysisResultRow> two = {{1, "浙江", 12935, "50%"}, {2, "江苏", 12911, "50%"}};
    // The widths 728 and 1292 belong to windows 1036 and 1600 wide. In the last two cases 34 bars
    // share 300 pixels, under 9 for each, so no value is expected.
    const Case cases[] = {
        {provincesAround(12935), {728, 400}, true},
        {provincesAround(12935), {1292, 400}, true},
        {provincesAround(13043), {728, 400}, true},
        {provincesAround(13043), {1292, 400}, true},
        {provincesAround(1000000), {728, 400}, true},
        {provincesAround(1000000), {1292, 400}, true},
        {provincesAround(99), {728, 400}, true},
        {two, {728, 400}, true},
        {two, {300, 400}, true},
        {{{1, "浙江", 1, "100%"}}, {728, 400}, true},
        {provincesAround(12935), {300, 400}, false},
        {provincesAround(99), {300, 400}, false},
    };
    for (const Case &c : cases) {
        // One chart serves all the cases, so the size and direction left by one case must not
        // affect the next.
        chart.resize(c.size);
        chart.showRows(c.rows);
        settle(50);
        // The comparison takes in the whole list: a missing label, an extra one or one marked
        // "cut: " fails it.
        EXPECT_EQ(drawnValueLabels(chart), c.valuesDrawn ? countsOf(c.rows) : std::vector<std::string>())
            << c.rows.front().count << " at " << c.size.width() << "x" << c.size.height();
    }
}

TEST_F(StatisticsWindowTest, anEmptyListIsRefusedAndThePreviousResultStays)
{
    app.addOrder("a", "1", 0, "", "河北省");
    auto window = open();
    window->keywordBox()->setPlainText(q("河北"));
    analyse(*window);
    // The text is not empty but holds blank lines and spaces only, which must count as no
    // keywords.
    window->keywordBox()->setPlainText(q("\n  \n"));
    window->startButton()->click();
    // The refusal is checked without a wait: it comes from the click itself, before a worker is
    // started.
    EXPECT_EQ(app.host.messageTexts(), (std::vector<std::string>{"分析的关键字不能为空！"}));
    EXPECT_FALSE(window->isAnalysing());
    // The list still shows the first analysis, since the refused start must not clear it.
    EXPECT_EQ(shownRows(*window), (std::vector<std::vector<std::string>>{{"1", "河北", "1", "100.00%"}}));
}

TEST_F(StatisticsWindowTest, aLongListShowsEveryRowAndPlotsTheLargest)
{
    QString keywords;
    // The number is padded to three digits, giving 120 different names from 店000 to 店119.
    for (int i = 0; i < 120; ++i)
        keywords += QStringLiteral("店%1\n").arg(i, 3, 10, QLatin1Char('0'));
    app.addOrder("a", "1", 0, "", "", "店007");
    auto window = open();
    window->shopOption()->click();
    window->keywordBox()->setPlainText(keywords);
    analyse(*window);
    // The text ends with a line end, and the empty piece after it must not become a 121st row.
    EXPECT_EQ(window->resultModel()->rowCount(), 120);
    EXPECT_EQ(window->chart()->barSet()->count(), 50);
    // The one shop with an order is bar 7, its place in the list: the plotted items keep the order
    // of the list and are not sorted by size.
    EXPECT_EQ(window->chart()->barSet()->at(7), 1);
    EXPECT_EQ(s(window->chart()->note()), "共 120 项，图中只画出数量最多的 50 项");
}

TEST_F(StatisticsWindowTest, exportWritesTheSelectedRows)
{
    app.addOrder("a", "1", 0, "", "河北省");
    app.addOrder("b", "2", 0, "", "广东省");
    auto window = open();
    window->keywordBox()->setPlainText(q("河北\n山西\n广东"));
    analyse(*window);

    // Nothing is selected yet, so the export is refused with a message and asks for no file.
    window->popupMenu()->actions()[0]->trigger();
    EXPECT_EQ(app.host.messageTexts().back(), "最少选择一个记录才能操作！");

    const auto file = app.folder.path() / "结果.xls";
    // The path is queued before the export opens its file dialog.
    app.host.chooseNext(file);
    // The later row is selected first, yet the file below lists 河北 before 广东: rows are written in
    // list order, not in the order of selection.
    select(*window, {2, 0});
    window->popupMenu()->actions()[0]->trigger();
    // The file has a heading and the selected rows, with tabs between cells and without the row
    // number. One match out of two gives each row 50.00%.
    EXPECT_EQ(FileIo::readAll(file), utf8ToGbk("项目名称\t数量\t比例\r\n河北\t1\t50.00%\r\n广东\t1\t50.00%\r\n"));
    EXPECT_EQ(app.host.messageTexts().back(), "导出表格成功！");
    // The export leaves both rows selected.
    EXPECT_EQ(window->resultList()->selectionModel()->selectedRows().size(), 2);
}

TEST_F(StatisticsWindowTest, copyPutsTheSelectedRowsOnTheClipboardFromAWorker)
{
    app.addOrder("a", "1", 0, "", "河北省");
    auto window = open();
    window->keywordBox()->setPlainText(q("河北\n山西\n广东"));
    analyse(*window);
    select(*window, {0, 1, 2});
    window->popupMenu()->actions()[1]->trigger();
    // The copy runs on a worker, so its message is waited for; the clipboard is read after it.
    ASSERT_TRUE(waitUntil([&] { return !app.host.messages().empty(); }));
    EXPECT_EQ(app.host.messageTexts().back(), "所选择的3个记录已经复制好了！\r\n\r\n请在需要处粘贴即可。");
    // The rows arrive as one clipboard text under a single heading, and rows with no match are
    // copied as well.
    EXPECT_EQ(
        app.host.clipboard(),
        (std::vector<std::string>{"项目名称\t数量\t比例\r\n河北\t1\t100.00%\r\n山西\t0\t0.00%\r\n广东\t0\t0.00%\r\n"}));
}

TEST_F(StatisticsWindowTest, closingDuringAnAnalysisHidesTheWindowUntilTheResultIsIn)
{
    // The window is made with plain new because it deletes itself once closed; a smart pointer
    // would delete it a second time.
    auto *window = new StatisticsWindow(app.state, app.host,
                                        [this](std::function<void()> routine) { workers.start(std::move(routine)); });
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // The guarded pointer turns null when the window is deleted, which makes the moment of
    // deletion visible to the test.
    QPointer<StatisticsWindow> watched = window;
    window->keywordBox()->setPlainText(q("河北"));
    window->startButton()->click();
    // The analysis has been started and events have not been served since, so its result cannot
    // have been taken in.
    window->close();
    // The window object has to survive the close because the running analysis still reports to it.
    // Only what the seller sees goes at once.
    EXPECT_FALSE(watched.isNull());
    EXPECT_FALSE(window->isVisible());
    // Once the result has come in, the hidden window must delete itself.
    EXPECT_TRUE(waitUntil([&] { return watched.isNull(); }));
}

TEST(StatisticsCommand, dataStatisticsOpensTheWindowOnce)
{
    TestApp app;
    {
        // The inner block destroys the main window, and the statistics window with it, before the
        // application it uses.
        MainWindow window(app.state, &app.host);
        connectStatisticsCommands(window);
        window.show();
        auto statisticsWindows = [&window] {
            std::vector<StatisticsWindow *> open;
            for (StatisticsWindow *found : window.findChildren<StatisticsWindow *>()) {
                // A closed window may stay hidden for a while until its work ends, so only visible
                // ones are counted.
                if (found->isVisible())
                    open.push_back(found);
            }
            return open;
        };
        window.toolbarButton(q("数据统计"))->click();
        ASSERT_EQ(statisticsWindows().size(), 1u);
        EXPECT_EQ(s(statisticsWindows()[0]->windowTitle()), "订单信息统计");
        // The second click finds the window already open and must not add another.
        window.toolbarButton(q("数据统计"))->click();
        EXPECT_EQ(statisticsWindows().size(), 1u);
        QPointer<StatisticsWindow> statistics = statisticsWindows()[0];
        statistics->close();
        // Closing deletes the window, so the click that follows has to make a new one.
        EXPECT_TRUE(waitUntil([&] { return statistics.isNull(); }));
        window.toolbarButton(q("数据统计"))->click();
        EXPECT_EQ(statisticsWindows().size(), 1u);
    }
}

// 数据统计 and 高级搜索 open over the main window wherever it is, wholly on the screen.
TEST(SecondaryWindows, openCentredOverTheMainWindow)
{
    TestApp app;
    MainWindow window(app.state, &app.host);
    connectAllCommands(window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect screen = window.screen()->availableGeometry();
    // The main window is kept at least 60 pixels smaller than the screen, so that it can be
    // centred with room around it.
    window.resize(std::min(700, screen.width() - 60), std::min(500, screen.height() - 60));
    window.move(screen.center() - window.rect().center());
    // On each axis: centred over the main window, or, when the window is larger than the screen that way,
    // from the screen's edge, so that its caption stays reachable.
    const auto expectOverMainWindow = [&](QWidget *opened, const char *name) {
        ASSERT_NE(opened, nullptr) << name;
        // The frame is measured and not the contents, because the caption and borders have to be
        // on the screen too.
        const QRect frame = opened->frameGeometry();
        // The offset between the two centres may be up to 20 pixels on each axis.
        const QPoint offset = frame.center() - window.frameGeometry().center();
        if (frame.width() <= screen.width())
            EXPECT_LE(std::abs(offset.x()), 20) << name;
        else
            EXPECT_EQ(frame.left(), screen.left()) << name;
        if (frame.height() <= screen.height())
            EXPECT_LE(std::abs(offset.y()), 20) << name;
        else
            EXPECT_EQ(frame.top(), screen.top()) << name;
    };

    window.toolbarButton(q("数据统计"))->click();
    expectOverMainWindow(window.findChild<StatisticsWindow *>(), "数据统计");
    QWidget *search = nullptr;
    // The search window is modal, so the click below does not return while it is open. Its place
    // is checked from inside the handler, which then closes it.
    const auto closing = onNextModal<AdvancedSearchWindow>([&](AdvancedSearchWindow *dialog) {
        search = dialog;
        expectOverMainWindow(dialog, "高级搜索");
        dialog->reject();
    });
    window.advancedSearchButton()->click();
    // The pointer is compared and not used, as the dialog may be gone. A value other than null
    // shows that the handler ran and the place was checked.
    EXPECT_NE(search, nullptr);
}

} // namespace
} // namespace kelvane::test
