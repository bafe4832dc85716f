// Runs the widget tests inside one QApplication, offscreen unless a platform is set.
#include <gtest/gtest.h>

#include "app/AppStartup.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char *argv[])
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program starts: Qt's Chinese texts, the Chinese locale and the Fusion style.
    prepareApplication(app);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
