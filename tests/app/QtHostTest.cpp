// The GUI host: message boxes and dialogs from the UI thread and from workers, status texts and progress,
// clipboard, and the scheduling of list fills.
#include "AppTestSupport.h"
#include "ListModelSupport.h"

#include "app/CustomerListModel.h"
#include "app/FileListTexts.h"
#include "app/QtHost.h"
#include "list/ListQuery.h"
#include "store/disk/FileIo.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include <atomic>
#include <csignal>
#include <string>
#include <thread>

namespace kelvane::test {
namespace {

using kelvane::MessageResult;
namespace Style = kelvane::MessageStyle;

// Declaration order matters here: the host is built last, from the application state and widgets
// declared above it, and is destroyed first, so the pointers in its view stay valid for its whole
// life.
class QtHostTest : public testing::Test {
protected:
    TestApp app;
    QWidget window;
    // The labels and the progress bar are children of the window, which deletes them; the raw
    // pointers own nothing.
    QLabel *part0 = new QLabel(&window);
    QLabel *part1 = new QLabel(&window);
    QProgressBar *progress = new QProgressBar(&window);
    CustomerListModel model;
    QtHost host{app.state, QtHostView{&window, {part0, part1}, progress, &model}};

    void SetUp() override
    {
        // A child that is not hidden explicitly appears together with its parent. Hiding the bar
        // before the window is shown lets the progress test see it become visible.
        progress->hide();
        window.show();
    }

    // Runs `call` on a worker thread while the UI thread keeps serving events; gives its result.
    template <typename Call> auto onWorker(Call call)
    {
        // The result starts value-initialised, so the call must return something
        // default-constructible. Callers whose work yields nothing return 0 for this reason.
        decltype(call()) result{};
        std::atomic<bool> done{false};
        std::thread worker([&] {
            result = call();
            done = true;
        });
        // A plain join would stop the event loop, and a worker call that waits for a dialog on the
        // UI thread would then never finish. Serving events until the flag is set lets the dialog
        // open and be answered.
        waitUntil([&] { return done.load(); }, 30000);
        // The join makes the worker's write to the result visible here and ends its use of the
        // local variables it captured by reference.
        worker.join();
        return result;
    }
};

// What a shown message box looked like, and the button the test pressed in it.
struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Waits for the next modal message box, records it and presses `answer`.
std::unique_ptr<ModalHandler> answerNextBox(SeenBox &seen, QMessageBox::StandardButton answer)
{
    // The handler keeps a reference to the caller's record, so the record must outlive it. Callers
    // declare the record first and hold the returned handler until the message call is over.
    return onNextModal<QMessageBox>([&seen, answer](QMessageBox *box) {
        // The box is read before the click, because the click closes it. The answer must be one of
        // the buttons shown, as the lookup gives null for a button the box lacks.
        seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
        box->button(answer)->click();
    });
}

// One style and caption, the button to press, and what must then be seen. The shown caption is
// separate from the given one because an empty caption is replaced by a default.
struct BoxCase {
    int style;
    std::string caption;
    QMessageBox::StandardButton press;
    MessageResult expected;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon;
    std::string shownCaption;
};

// The cases cover six button sets. With AbortRetryIgnore, the error icon and an empty caption, for
// example, the box must show three buttons and the critical icon under "信息：", and pressing Ignore
// must return Ignore.
const std::vector<BoxCase> kBoxCases = {
    {Style::Ok, "", QMessageBox::Ok, MessageResult::Ok, QMessageBox::Ok, QMessageBox::NoIcon, "信息："},
    {Style::YesNo | Style::IconQuestion, "lumora提醒您：", QMessageBox::No, MessageResult::No,
     QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, "lumora提醒您："},
    {Style::YesNoCancel | Style::IconWarning, "提示", QMessageBox::Cancel, MessageResult::Cancel,
     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Warning, "提示"},
    {Style::OkCancel | Style::IconInformation, "恭喜：", QMessageBox::Ok, MessageResult::Ok,
     QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Information, "恭喜："},
    {Style::AbortRetryIgnore | Style::IconError, "", QMessageBox::Ignore, MessageResult::Ignore,
     QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Critical, "信息："},
    {Style::RetryCancel, "", QMessageBox::Retry, MessageResult::Retry, QMessageBox::Retry | QMessageBox::Cancel,
     QMessageBox::NoIcon, "信息："},
};

// The six cases run once from the UI thread and once from a worker, twelve boxes in all, and must
// look and answer the same both ways.
TEST_F(QtHostTest, messageBoxShowsStyleAndCaptionAndGivesTheButtonPressed)
{
    for (bool fromWorker : {false, true}) {
        for (const auto &box : kBoxCases) {
            SeenBox seen;
            // The answer has to be armed before the question is asked, since the message call does
            // not return until a button has been pressed.
            const auto answering = answerNextBox(seen, box.press);
            const auto ask = [&] { return host.message("数据库备份成功！！！", box.style, box.caption); };
            const MessageResult result = fromWorker ? onWorker(ask) : ask();
            const std::string where = (fromWorker ? "worker " : "ui ") + std::to_string(box.style);
            EXPECT_EQ(result, box.expected) << where;
            EXPECT_EQ(s(seen.caption), box.shownCaption) << where;
            EXPECT_EQ(s(seen.text), "数据库备份成功！！！") << where;
            EXPECT_EQ(seen.buttons, box.buttons) << where;
            EXPECT_EQ(seen.icon, box.icon) << where;
        }
    }
}

// Asks the same Yes/No question with and without the DefaultButton2 flag and compares which button
// the box marks as its default.
TEST_F(QtHostTest, aDestructiveQuestionHasNoAsItsDefaultButton)
{
    for (const bool destructive : {false, true}) {
        QPushButton *defaultButton = nullptr;
        QMessageBox::StandardButton which = QMessageBox::NoButton;
        const auto answering = onNextModal<QMessageBox>([&](QMessageBox *box) {
            defaultButton = box->defaultButton();
            // The default button is translated to its enum value while the box exists; after the
            // call the pointer could no longer be used. Without the flag the test rules out No and
            // nothing more, so Yes or no default at all would pass.
            which = box->standardButton(defaultButton);
            // No is clicked directly in both rounds, so the returned answer does not depend on
            // which button is the default.
            box->button(QMessageBox::No)->click();
        });
        const int style = Style::YesNo | Style::IconQuestion | (destructive ? Style::DefaultButton2 : 0);
        EXPECT_EQ(host.message("您确定要删除吗？", style, kNoticeCaption), MessageResult::No);
        if (destructive)
            EXPECT_EQ(which, QMessageBox::No);
        else
            EXPECT_NE(which, QMessageBox::No);
    }
}

TEST_F(QtHostTest, boldMarksShowAsBoldAndAnyOtherTextAsWritten)
{
    struct Case {
        std::string text;
        int extraStyle;
        Qt::TextFormat format;
        QString shown;
    };
    // In the second case the bold tags survive, while the italic tag and the ampersand are escaped
    // and the line break becomes a br tag. Text from data thus cannot bring in other markup.
    const Case cases[] = {
        {"是否转置选择好的这<b>196000</b>个黑名单设置？", Style::BoldMarks, Qt::RichText,
         q("是否转置选择好的这<b>196000</b>个黑名单设置？")},
        {"删除<b>1001</b>个客户 <i>&\r\n第二行", Style::BoldMarks, Qt::RichText,
         q("删除<b>1001</b>个客户 &lt;i&gt;&amp;<br>第二行")},
        // Without the flag, an account that looks like markup is shown as it is.
        {"设置<b>x</b>失败，请稍候再重试！", 0, Qt::PlainText, q("设置<b>x</b>失败，请稍候再重试！")},
    };
    for (const Case &c : cases) {
        // No case expects AutoText, so a box that was not seen by the handler fails the format
        // check instead of passing by accident.
        Qt::TextFormat format = Qt::AutoText;
        QString shown;
        const auto answering = onNextModal<QMessageBox>([&](QMessageBox *box) {
            format = box->textFormat();
            shown = box->text();
            box->button(QMessageBox::No)->click();
        });
        // The button is of no interest here; the handler's record of format and text is what gets
        // compared.
        host.message(c.text, Style::YesNo | Style::DefaultButton2 | c.extraStyle, "lumora提醒您：");
        EXPECT_EQ(format, c.format) << c.text;
        EXPECT_EQ(shown, c.shown) << c.text;
    }
}

// The filter string is a row of description and pattern pairs split by bars. Four pieces, as in
// "*.txt|*.txt|所有文件|*.*", give two Qt filters, and an empty string gives an empty list.
TEST(QtHostNameFilters, descriptionBarPatternBecomesQtFilters)
{
    const std::vector<std::pair<std::string, QStringList>> cases = {
        {"*.csv|*.csv", {q("*.csv (*.csv)")}},
        {"Kelvane数据库|*.vorn", {q("Kelvane数据库 (*.vorn)")}},
        {"*.txt|*.txt|所有文件|*.*", {q("*.txt (*.txt)"), q("所有文件 (*.*)")}},
        {"", {}},
    };
    for (const auto &[filter, expected] : cases)
        EXPECT_EQ(nameFiltersFor(filter), expected) << filter;
}

// Targets with a scheme stay as they are, and file paths become file URLs. "C:/" has to count as a
// drive and not as a scheme called "C".
TEST(QtHostShell, targetsOpenAsUrlsOrLocalDocuments)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://kelvane.example/help", "https://kelvane.example/help"},
        {"tencent://message/?uin=12345&Site=kelvane&Menu=yes", "tencent://message/?uin=12345&Site=kelvane&Menu=yes"},
        {"http://www.taobao.example/webww/ww.php?touid=小明的店",
         "http://www.taobao.example/webww/ww.php?touid=小明的店"},
        {"/home/seller/数据库备份/a.vorn", "file:///home/seller/数据库备份/a.vorn"},
        {"C:/卖家/导入失败的客户.txt", "file:///C:/卖家/导入失败的客户.txt"},
    };
    for (const auto &[target, expected] : cases)
        EXPECT_EQ(s(urlForTarget(q(target.c_str())).toString()), expected) << target;
    // A null target must give an invalid URL, which has no text to compare and so stands outside
    // the table.
    EXPECT_FALSE(urlForTarget(QString()).isValid());
}

// A stand-in for the desktop's xdg-open, first on PATH while it lives; it runs `body` as a shell script.
class StandInOpener {
public:
    // The old PATH is saved before the body changes it, and the destructor puts it back.
    explicit StandInOpener(const std::string &body) : path_(qgetenv("PATH"))
    {
        const auto script = folder_.path() / "xdg-open";
        FileIo::writeAll(script, "#!/bin/sh\n" + body + "\n");
        // Without the execute permission the search along PATH would pass over the script and
        // could find the desktop's real opener.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        // The folder is put in front of the old PATH and does not replace it, because the scripts
        // themselves need programs such as dirname and sleep.
        qputenv("PATH", QByteArray::fromStdString(folder_.path().string()) + ":" + path_);
    }
    // The destructor's body runs before the members are destroyed, so PATH stops naming the folder
    // before the folder object goes.
    ~StandInOpener() { qputenv("PATH", path_); }
    StandInOpener(const StandInOpener &) = delete;
    StandInOpener &operator=(const StandInOpener &) = delete;

    std::filesystem::path file(const char *name) const { return folder_.path() / name; }

private:
    TempFolder folder_;
    QByteArray path_;
};

// Reads a file a script wrote, without the newline that echo adds. A file that cannot be read
// gives an empty text, so the comparison fails with a readable message.
std::string trimmedText(const std::filesystem::path &file)
{
    return QString::fromStdString(FileIo::readAll(file).value_or("")).trimmed().toStdString();
}

// The exit code decides: 0 counts as opened, while 3 and 4 do not.
TEST_F(QtHostTest, aLinkCountsAsOpenedOnlyWhenTheDesktopsOpenerSaysSo)
{
    const std::string link = "https://kelvane.example/help?page=导入";
    struct Case {
        const char *script; // $1 is the link, $0 the script; it may write files beside itself
        bool opened;
    };
    const Case cases[] = {
        {"echo \"$1\" > \"$(dirname \"$0\")/got\"; exit 0", true},
        // xdg-open's own answers when it finds no program, or the program fails.
        {"echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3", false},
        {"exit 4", false},
    };
    for (const Case &c : cases) {
        StandInOpener opener(c.script);
        EXPECT_EQ(host.openWithShell(link), c.opened) << c.script;
        if (c.opened) {
            // The opener receives the percent-encoded form of the link: each of the two Chinese
            // characters becomes its three UTF-8 bytes.
            EXPECT_EQ(trimmedText(opener.file("got")), "https://kelvane.example/help?page=%E5%AF%BC%E5%85%A5");
        }
    }
}

TEST_F(QtHostTest, anOpenerThatKeepsRunningCountsAsOpenedAndIsLeftRunning)
{
    // As xdg-open does when it runs the browser itself: it ends when the browser does.
    StandInOpener opener("echo $$ > \"$(dirname \"$0\")/pid\"; exec sleep 30");
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(onWorker([&] { return host.openWithShell("https://kelvane.example/"); }));
    // The script would run for 30 seconds, so returning within 5 shows that the call does not wait
    // for the opener to end.
    EXPECT_LT(clock.elapsed(), 5000);
    // The script writes its own process id and then uses exec, which keeps that id for the sleep.
    // The number read here therefore names the process still running.
    const pid_t browser = static_cast<pid_t>(std::stol(trimmedText(opener.file("pid"))));
    // Signal 0 delivers nothing and merely tells whether the process exists. The SIGTERM after it
    // ends the sleep, so that it does not outlive the test.
    EXPECT_EQ(::kill(browser, 0), 0) << "the opener was stopped";
    ::kill(browser, SIGTERM);
}

TEST_F(QtHostTest, fileDialogsListSizesAndTimesInChineseWithRoomForLongNames)
{
    const auto folder = app.folder.path() / FileIo::pathFromUtf8("备份");
    std::filesystem::create_directories(folder);
    const std::string name = "客户信息管理_2025-12-01（每周一备份，勿删）.vorn";
    const auto file = folder / FileIo::pathFromUtf8(name);
    // 376832 bytes are 368 times 1024, which is why the size column must read "368 KB".
    ASSERT_TRUE(FileIo::writeAll(file, std::string(376832, 'x')));
    const QDateTime modified(QDate(2025, 3, 4), QTime(12, 34));
    // The time is set as a distance back from now, which avoids converting between Qt's calendar
    // time and the file clock's own epoch.
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() -
                                               std::chrono::seconds(modified.secsTo(QDateTime::currentDateTime())));

    QStringList cells, titles;
    QSize size;
    const auto answering = onNextModal<QFileDialog>([&](QFileDialog *dialog) {
        size = dialog->size();
        auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        // The dialog's file model loads its folder in the background, so the handler waits for the
        // single row. If the list or the row does not come, it rejects the dialog; the cells stay
        // empty and the count check below fails instead of the test hanging.
        if (!list || !waitUntil([&] { return list->model()->rowCount(list->rootIndex()) == 1; })) {
            dialog->reject();
            return;
        }
        for (int column = 0; column < 4; ++column)
            cells.append(list->model()->index(0, column, list->rootIndex()).data().toString());
        for (int column = 0; column < 4; ++column)
            titles.append(list->model()->headerData(column, Qt::Horizontal).toString());
        // The whole name fits its column.
        if (list->fontMetrics().horizontalAdvance(cells[0]) + 40 > list->columnWidth(0))
            cells.append(QStringLiteral("name cut"));
        dialog->reject();
    });
    FileDialogRequest request;
    request.title = "备份为";
    request.filter = "Kelvane数据库|*.vorn";
    request.initialFolder = folder;
    host.saveFileDialog(request);

    // A name wider than its column adds a fifth cell, "name cut", so this check covers the column
    // width too and prints the cells when it fails.
    ASSERT_EQ(cells.size(), 4) << s(cells.join(QLatin1Char('|')));
    EXPECT_EQ(s(cells[0]), name);
    EXPECT_EQ(s(cells[1]), "368 KB");
    EXPECT_EQ(s(cells[3]), "2025/3/4 12:34");
    // Qt's own translation titles the size column "体积".
    ASSERT_EQ(titles.size(), 4);
    EXPECT_EQ(s(titles[0]), "名称");
    EXPECT_EQ(s(titles[1]), "大小");
    const QSize screen = window.screen()->availableGeometry().size();
    // The dialog must be 880 pixels wide, or 40 less than a small screen: a screen 800 wide asks
    // for 760.
    EXPECT_GE(size.width(), std::min(880, screen.width() - 40));
}

// The cases with a small leading number keep one decimal and the larger ones none: 255302656 bytes
// are about 243.5 MB and read "243 MB", while 3000000000 are about 2.79 GB and read "2.8 GB".
TEST(QtHostFileSizes, areWrittenAsAChineseDesktopWritesThem)
{
    const std::vector<std::pair<qint64, std::string>> cases = {
        {0, "0 字节"},      {512, "512 字节"},     {1024, "1.0 KB"},
        {376832, "368 KB"}, {255302656, "243 MB"}, {3000000000LL, "2.8 GB"},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(s(fileSizeText(bytes)), text) << bytes;
}

TEST_F(QtHostTest, fileDialogFromWorkerOffersFilterFolderAndNameAndGivesTheChosenPath)
{
    const auto folder = app.folder.path() / FileIo::pathFromUtf8("备份");
    std::filesystem::create_directories(folder);
    const auto chosen = folder / FileIo::pathFromUtf8("客户 2026.vorn");
    // The first round accepts the dialog and expects the chosen path; the second rejects it and
    // expects no path.
    for (bool accept : {true, false}) {
        QString title, directory, suffix, selected;
        QStringList filters;
        bool saving = false;
        const auto answering = onNextModal<QFileDialog>([&](QFileDialog *dialog) {
            title = dialog->windowTitle();
            directory = dialog->directory().absolutePath();
            filters = dialog->nameFilters();
            suffix = dialog->defaultSuffix();
            saving = dialog->acceptMode() == QFileDialog::AcceptSave;
            // Asking for the value at 0 gives an empty text when nothing is selected, where plain
            // indexing would be invalid.
            selected = dialog->selectedFiles().value(0);
            if (accept) {
                dialog->selectFile(QString::fromStdString(FileIo::pathToUtf8(chosen)));
                // QFileDialog narrows accept to protected, while QDialog has it public. The call
                // is virtual, so the file dialog's own version still runs.
                static_cast<QDialog *>(dialog)->accept();
            } else {
                dialog->reject();
            }
        });
        const auto result = onWorker([&] {
            return host.saveFileDialog({"备份数据库", "Kelvane数据库|*.vorn", ".vorn", folder, "客户.vorn"});
        });
        EXPECT_EQ(s(title), "备份数据库");
        EXPECT_EQ(s(directory), FileIo::pathToUtf8(folder));
        EXPECT_EQ(filters, QStringList{q("Kelvane数据库 (*.vorn)")});
        // The request gives the suffix with its dot, and the dialog holds it without one.
        EXPECT_EQ(s(suffix), "vorn");
        EXPECT_TRUE(saving);
        // The dialog reports a full path, so the comparison looks at its end.
        EXPECT_TRUE(selected.endsWith(q("客户.vorn"))) << s(selected);
        if (accept) {
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(FileIo::pathToUtf8(*result), FileIo::pathToUtf8(chosen));
        } else {
            EXPECT_FALSE(result.has_value());
        }
    }
}

TEST_F(QtHostTest, aSaveDialogAskedToMakeItsMissingFolderOpensInItOtherwiseBesideIt)
{
    // The first backup: its folder does not exist yet, and a dialog cannot open in a missing folder.
    for (bool make : {true, false}) {
        // The two rounds use different folder names; otherwise the folder made in the first round
        // would already exist in the second.
        const auto folder = app.folder.path() / FileIo::pathFromUtf8(make ? "数据库备份" : "别的文件夹");
        QString directory;
        const auto answering = onNextModal<QFileDialog>([&](QFileDialog *dialog) {
            directory = dialog->directory().absolutePath();
            dialog->reject();
        });
        FileDialogRequest request{"备份为", "Kelvane数据库|*.vorn", ".vorn", folder, "客户信息管理_2027-01-02"};
        request.makeInitialFolder = make;
        onWorker([&] { return host.saveFileDialog(request); });
        EXPECT_EQ(std::filesystem::is_directory(folder), make);
        // When the folder may not be made, the dialog must open in its parent, the test's own
        // folder.
        EXPECT_EQ(s(directory), FileIo::pathToUtf8(make ? folder : app.folder.path()));
    }
}

// Counts the calls handed to the UI thread.
class HandedCalls : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Qt delivers a queued call to another thread's object as a MetaCall event, so counting
        // these counts the hand-overs.
        if (event->type() == QEvent::MetaCall)
            ++count;
        // Returning false lets the event go on to the host; the filter counts and blocks nothing.
        return false;
    }
};

TEST_F(QtHostTest, statusTextsFromAWorkerAreCoalescedAndEndWithTheLastOne)
{
    HandedCalls handed;
    host.installEventFilter(&handed);
    onWorker([&] {
        for (int i = 1; i <= 20000; ++i)
            host.setStatusText(1, "已导入：" + std::to_string(i));
        // The text for the other part comes after the flood, which shows that coalescing keeps a
        // latest text for each part.
        host.setStatusText(0, "导入订单报表");
        return 0;
    });
    EXPECT_TRUE(waitUntil([&] { return part1->text() == q("已导入：20000"); }, 2000)) << s(part1->text());
    EXPECT_EQ(s(part0->text()), "导入订单报表");
    // Twenty thousand texts reach the UI thread as a handful of updates, not one event each.
    EXPECT_LT(handed.count, 100);
    host.removeEventFilter(&handed);
}

TEST_F(QtHostTest, uiThreadStatusTextWinsOverAnOlderWorkerText)
{
    // The plain join serves no events, so the worker's text is still waiting to be shown when the
    // UI thread sets its own.
    std::thread([&] { host.setStatusText(1, "已导入：10"); }).join();
    host.setStatusText(1, "当前共有：5 个客户");
    EXPECT_EQ(s(part1->text()), "当前共有：5 个客户");
    // This gives the older worker update time to arrive; it must not replace the newer text.
    settle(150);
    EXPECT_EQ(s(part1->text()), "当前共有：5 个客户");
}

TEST_F(QtHostTest, progressShowsWhileWorkReportsItAndHidesAtZero)
{
    onWorker([&] {
        host.setProgress(10, 400);
        host.setProgress(300, 400);
        return 0;
    });
    ASSERT_TRUE(waitUntil([&] { return progress->isVisible(); }, 2000));
    // The worker reports 10 and then 300. The test waits for the last value alone, as the first
    // may be overtaken before it is painted.
    EXPECT_TRUE(waitUntil([&] { return progress->value() == 300; }, 2000));
    EXPECT_EQ(progress->maximum(), 400);
    onWorker([&] {
        // A total of zero ends the display and hides the bar.
        host.setProgress(0, 0);
        return 0;
    });
    EXPECT_TRUE(waitUntil([&] { return !progress->isVisible(); }, 2000));
}

TEST_F(QtHostTest, clipboardFromAWorkerHoldsTheText)
{
    const std::string text = "13800000000\r\n13900000000\r\n";
    onWorker([&] {
        host.setClipboardText(text);
        return 0;
    });
    // The text may reach the clipboard after the worker has returned, so the test waits for it.
    // The CRLF line ends must survive.
    EXPECT_TRUE(waitUntil([&] { return QGuiApplication::clipboard()->text() == QString::fromStdString(text); }));
}

TEST_F(QtHostTest, requestsDuringAFillCollapseIntoOneMoreFillThatShowsTheLatestData)
{
    app.addCustomer("alice");
    ScriptedHost fillHost;
    host.setFillHost(fillHost);
    {
        // While the test holds the database the first fill cannot finish.
        auto hold = app.db().lock();
        host.requestListFill();
        // The second customer is added after the first fill was requested but before that fill can
        // read the database.
        app.addCustomer("bob");
        for (int i = 0; i < 5; ++i)
            host.requestListFill();
    }
    ASSERT_TRUE(waitUntil([&] { return host.isListFillIdle(); }));
    std::vector<std::string> counts;
    for (const auto &status : fillHost.statusTexts()) {
        // Part 1 carries the customer count that a fill reports, so the number of these texts is
        // the number of fills.
        if (status.part == 1)
            counts.push_back(status.text);
    }
    // Six requests make two fills: the first one and a single repeat for the five that came
    // meanwhile. Both count 2, because both customers were in before the database was released.
    EXPECT_EQ(counts, (std::vector<std::string>{"当前共有：2 个客户", "当前共有：2 个客户"}));
    ASSERT_EQ(model.rowCount(), 2);
    // The customer added last is listed first.
    EXPECT_EQ(shownColumn(model, 3), (std::vector<std::string>{"bob", "alice"}));
}

TEST_F(QtHostTest, afterShutDownNoDialogShowsAndNoFillStarts)
{
    host.shutDown();
    // No answer is armed, so a box that did appear would wait for a click. After shutdown the
    // question returns No at once, the answer that does nothing.
    EXPECT_EQ(onWorker([&] { return host.message("确定删除吗？", Style::YesNo, ""); }), MessageResult::No);
    EXPECT_FALSE(onWorker([&] { return host.openFileDialog({"打开订单报表", "*.csv|*.csv", ".csv", {}, {}}); }));
    host.requestListFill();
    // This leaves time for a fill that was wrongly started to show itself.
    settle(100);
    EXPECT_TRUE(host.isListFillIdle());
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
} // namespace kelvane::test
