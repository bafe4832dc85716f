// The date boxes of the main window and the statistics window: a plain click and typed digits change the date.
#include "AppTestSupport.h"

#include "app/DayBox.h"
#include "app/ListCommands.h"
#include "app/MainWindow.h"
#include "app/StatisticsWindow.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

namespace kelvane::test {
namespace {

// The middle of the character at `index` of the box's text, in the box.
QPoint characterAt(DayBox &box, int index)
{
    QLineEdit *text = box.findChild<QLineEdit *>();
    const QFontMetrics metrics(text->font());
    const QString shown = text->text();
    const int x = text->contentsRect().left() + 2 + metrics.horizontalAdvance(shown.left(index)) +
                  metrics.horizontalAdvance(shown.at(index)) / 2;
    return text->mapTo(&box, QPoint(x, text->height() / 2));
}

void clickAt(DayBox &box, int index)
{
    QLineEdit *text = box.findChild<QLineEdit *>();
    QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, text->mapFrom(&box, characterAt(box, index)));
}

// Clicking into 2026-12-03 and typing 2024 changed nothing: only a double click, the arrows or the calendar did.
TEST(DayBox, aPlainClickAndTypedDigitsChangeThePartUnderTheClick)
{
    struct Case {
        int character; // of "2026-12-03"
        const char *typed;
        QDate expected;
    };
    const Case cases[] = {
        {2, "2024", QDate(2024, 12, 3)},      {0, "2024", QDate(2024, 12, 3)},    {5, "07", QDate(2026, 7, 3)},
        {6, "7", QDate(2026, 7, 3)},          {8, "15", QDate(2026, 12, 15)},     {9, "9", QDate(2026, 12, 9)},
        {1, "2024-01-05", QDate(2024, 1, 5)}, {5, "1-5", QDate(2026, 1, 5)},      {3, "2024/1/5", QDate(2024, 1, 5)},
        {0, "20240105", QDate(2024, 1, 5)},   {2, "2024-1-5", QDate(2024, 1, 5)},
    };
    for (const Case &c : cases) {
        DayBox box(QDate(2026, 12, 3));
        box.resize(115, 24);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        clickAt(box, c.character);
        QTest::keyClicks(QApplication::focusWidget(), q(c.typed));
        // The date counts once the box is left, as the search reads it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(s(box.date().toString(Qt::ISODate)), s(c.expected.toString(Qt::ISODate)))
            << c.character << " " << c.typed;
    }
}

// A drag over the text keeps what it selected; a typed date replaces it.
TEST(DayBox, aWholeDateTypedOverTheSelectedTextIsTaken)
{
    DayBox box(QDate(2026, 12, 3));
    box.resize(115, 24);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QLineEdit *text = box.findChild<QLineEdit *>();
    text->setFocus();
    text->selectAll();
    QTest::keyClicks(&box, q("2024-02-29"));
    QTest::keyClick(&box, Qt::Key_Tab);
    EXPECT_EQ(s(box.date().toString(Qt::ISODate)), "2024-02-29");
}

// The trade-time search of the main window and the analysis of the statistics window read the typed dates.
TEST(DayBox, theWindowsDateBoxesTakeATypedYear)
{
    TestApp app;
    MainWindow window(app.state, &app.host);
    connectListCommands(window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (QDateEdit *box : {window.dateFromBox(), window.dateToBox()}) {
        auto *day = qobject_cast<DayBox *>(box);
        ASSERT_NE(day, nullptr);
        day->setDate(QDate(2026, 12, 3));
        clickAt(*day, 2);
        QTest::keyClicks(QApplication::focusWidget(), q("2024"));
    }
    window.dateSearchButton()->click();
    {
        std::lock_guard guard(app.state.sharedMutex);
        EXPECT_EQ(app.state.listQuery.tradeFirstDay, "2024-12-03");
        EXPECT_EQ(app.state.listQuery.tradeLastDay, "2024-12-03");
    }

    QThreadPool workers;
    StatisticsWindow statistics(app.state, app.host,
                                [&workers](std::function<void()> routine) { workers.start(std::move(routine)); });
    statistics.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&statistics));
    statistics.succeededBox()->click();
    auto *from = qobject_cast<DayBox *>(statistics.fromDateBox());
    ASSERT_NE(from, nullptr);
    from->setDate(QDate(2026, 12, 3));
    clickAt(*from, 2);
    QTest::keyClicks(QApplication::focusWidget(), q("2024"));
    EXPECT_EQ(statistics.request().fromDate, std::chrono::year_month_day(std::chrono::year(2024) / 12 / 3));
    workers.waitForDone();
}

} // namespace
} // namespace kelvane::test
