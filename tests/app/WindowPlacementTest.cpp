// Where a secondary window opens over the window it belongs to.
#include "AppTestSupport.h"

#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>

namespace kelvane::test {
namespace {

// The orders window, wider than the main window, opened hanging off the main window's left edge.
TEST(WindowPlacement, aWindowWiderThanItsParentStartsAtTheParentsLeftEdge)
{
    QWidget parent;
    const QRect free = parent.screen()->availableGeometry();
    parent.setGeometry(free.left() + 100, free.top() + 50, free.width() / 2, free.height() / 2);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    struct Case {
        int width;
        bool wider;
    };
    for (const Case c : {Case{free.width() / 2 + 120, true}, Case{free.width() / 4, false}}) {
        QWidget window(&parent, Qt::Window);
        window.resize(c.width, free.height() / 3);
        placeOverParent(window);
        const QRect parentFrame = parent.frameGeometry();
        if (c.wider) {
            EXPECT_EQ(window.pos().x(), parentFrame.left()) << c.width;
        } else {
            // A narrower one is centred over it.
            EXPECT_NEAR(window.pos().x() + (window.width() + 16) / 2, parentFrame.center().x(), 2) << c.width;
        }
        EXPECT_GE(window.pos().x(), free.left());
        EXPECT_LE(window.pos().x() + window.width(), free.right() + 1);
    }
}

} // namespace
} // namespace kelvane::test
