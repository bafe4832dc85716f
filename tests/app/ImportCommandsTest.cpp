// The import menu items: the import runs off the UI thread and the window will not close meanwhile.
#include "AppTestSupport.h"

#include "../import/ImportTestSupport.h"
#include "app/ImportCommands.h"
#include "app/MainWindow.h"
#include "customers/UndoHistory.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QAction>

#include <atomic>
#include <thread>

namespace kelvane::test {
namespace {

// Holds the database on a thread of its own while it lives, as another part of the program would; the UI
// thread stays free to show messages.
class HeldDatabase {
public:
    // Returns only once the new thread holds the lock, so whatever the test starts next is certain
    // to find the database taken.
    explicit HeldDatabase(CustomerDatabase &db)
        : thread_([this, &db] {
              auto lock = db.lock();
              held_ = true;
              while (!release_)
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
          })
    {
        while (!held_)
            std::this_thread::yield();
    }
    ~HeldDatabase()
    {
        // The flag must be set before the join: the thread leaves its loop only when it sees it,
        // so joining first would wait forever.
        release_ = true;
        thread_.join();
    }
    HeldDatabase(const HeldDatabase &) = delete;
    HeldDatabase &operator=(const HeldDatabase &) = delete;

private:
    // Both flags are declared ahead of thread_ because members are initialised in declaration
    // order and the thread reads them as soon as it starts.
    std::atomic<bool> held_{false};
    std::atomic<bool> release_{false};
    std::thread thread_;
};

class ImportCommandsTest : public testing::Test {
protected:
    TestApp app;
    MainWindow window{app.state, &app.host};

    void SetUp() override
    {
        connectImportCommands(window);
        window.show();
        // The start-up fill request is counted here, so the tests expect 2 after the first import
        // and 3 after the next command that refills.
        ASSERT_TRUE(waitUntil([&] { return app.host.listFillRequests() > 0; }));
    }

    // This is also true before an import has begun, so callers pair it with a fill count or first
    // wait for the import to be running.
    bool importEnded() { return app.state.importRunning.text() == "关"; }
};

TEST_F(ImportCommandsTest, eachMenuItemRunsItsImport)
{
    // Queued in the order in which the items are triggered below; the dialog titles checked at the
    // end follow the same order.
    app.host.chooseNext(importFixture("orders.csv"));
    app.host.chooseNext(importFixture("items.csv"));
    app.host.chooseNext(importFixture("qq.txt"));

    window.menuAction(q("导入订单报表"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return importEnded() && app.host.listFillRequests() == 2; }));
    window.menuAction(q("导入宝贝报表"))->trigger();
    // The status text marks the end here, because the fill count is expected to stay at 2 until
    // the QQ import raises it to 3.
    ASSERT_TRUE(waitUntil([&] { return app.host.lastStatus(0).starts_with("【宝贝属性】共成功导入"); }));
    window.menuAction(q("导入QQ号"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return app.host.listFillRequests() == 3; }));

    const auto dialogs = app.host.dialogRequests();
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[0].title, "打开订单报表");
    EXPECT_EQ(dialogs[1].title, "打开宝贝报表");
    EXPECT_EQ(dialogs[2].title, "打开QQ号码文档");
    EXPECT_EQ(app.count("main_vexa"), 3);
    EXPECT_EQ(app.count("vexa_com"), 4);
    EXPECT_EQ(storedRows(app.db(), "SELECT count(*) FROM vexa_com WHERE spsx<>''"), std::vector<std::string>{"3"});
    EXPECT_EQ(app.host.lastStatus(0), "【QQ号】已成功导入：2个，失败：0个，不存在的手机及重复：5个。");
}

TEST_F(ImportCommandsTest, theWindowStaysOpenWhileAnImportWorks)
{
    app.host.chooseNext(importFixture("orders.csv"));
    {
        // Holding the database keeps the import waiting before its first row.
        const HeldDatabase held(app.db());
        window.menuAction(q("导入订单报表"))->trigger();
        // Closing before the import is marked as running would test an ordinary close, so the test
        // waits for the mark first.
        ASSERT_TRUE(waitUntil([&] { return app.state.importRunning.isRunning(); }));

        window.close();
        settle(50);

        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(app.host.messageTexts(), std::vector<std::string>{"正在导入中，请耐心等待！"});
    }
    // The block above has ended, so the database is free again and the import can store its four
    // order lines.
    ASSERT_TRUE(waitUntil([&] { return importEnded(); }));
    EXPECT_EQ(app.count("vexa_com"), 4);

    // The toolbar answers with the last stored row; the window closes once the import's worker has ended.
    EXPECT_TRUE(waitUntil([&] {
        window.close();
        return !window.isVisible();
    }));
}

// "撤销" and "重做" name the change each will take back or put back, and are greyed with why when there is
// none; each takes its change back or puts it back.
TEST_F(ImportCommandsTest, theUndoAndRedoItemsNameTheirChangeAndTakeItBackAndPutItBack)
{
    QAction *undo = window.menuAction(q("撤销"));
    QAction *redo = window.menuAction(q("重做"));
    ASSERT_TRUE(waitUntil([&] { return s(undo->toolTip()) == kNothingToUndoText; }));
    EXPECT_EQ(s(undo->text()), "撤销");
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_EQ(s(redo->toolTip()), kNothingToRedoText);

    app.host.chooseNext(importFixture("orders.csv"));
    window.menuAction(q("导入订单报表"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return importEnded() && app.host.listFillRequests() == 2; }));
    ASSERT_EQ(app.count("main_vexa"), 3);
    const std::string time = listUndoPoints(app.db()).back().time;
    const std::string named = "导入订单报表（" + time.substr(5, 11) + "）";
    ASSERT_TRUE(waitUntil([&] { return undo->isEnabled(); }));
    EXPECT_EQ(s(undo->text()), "撤销：" + named);
    EXPECT_EQ(s(undo->toolTip()), s(undo->text())) << "no reason beside it";

    undo->trigger();
    ASSERT_TRUE(waitUntil([&] { return app.host.listFillRequests() == 3 && redo->isEnabled(); }));

    auto texts = app.host.messageTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts[0].starts_with("确定要撤销「导入订单报表」（" + time + "）吗？")) << texts[0];
    EXPECT_EQ(texts[1], "已撤销「导入订单报表」（" + time + "）。");
    EXPECT_EQ(app.count("main_vexa"), 0);
    EXPECT_EQ(app.count("vexa_com"), 0);
    EXPECT_EQ(s(redo->text()), "重做：" + named);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(s(undo->text()), "撤销");

    redo->trigger();
    ASSERT_TRUE(waitUntil([&] { return app.host.listFillRequests() == 4 && undo->isEnabled(); }));
    texts = app.host.messageTexts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[3], "已重做「导入订单报表」（" + time + "）。");
    EXPECT_EQ(app.count("main_vexa"), 3);
    EXPECT_EQ(s(undo->text()), "撤销：" + named);
    EXPECT_FALSE(redo->isEnabled());
}

} // namespace
} // namespace kelvane::test
