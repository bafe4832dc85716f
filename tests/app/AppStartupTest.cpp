/*
 * Checks that Qt's standard buttons, file dialogs and calendar come up in Chinese, and that the
 * program and Qt agree on the data folder. The tests install no translation or locale of their
 * own, so they depend on the start-up having run before them. Dialogs are built but not shown, and
 * their texts are read from the button objects.
 */
#include "app/AppStartup.h"

#include "store/disk/FileIo.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

// The test program starts as the program does (tests/app/main.cpp): Qt's standard dialogs speak Chinese
// whatever the machine's locale.

TEST(AppStartup, questionBoxesShowChineseButtons)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("lumora提醒您："), QStringLiteral("是否继续？"),
                    QMessageBox::Yes | QMessageBox::No);
    // Only the start is compared, because a translated button may carry a shortcut letter after
    // its word.
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")))
        << box.button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("否")));
    QMessageBox notice(QMessageBox::Information, QString(), QStringLiteral("x"), QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_TRUE(notice.button(QMessageBox::Ok)->text().startsWith(QStringLiteral("确定")));
    EXPECT_TRUE(notice.button(QMessageBox::Cancel)->text().startsWith(QStringLiteral("取消")));
}

TEST(AppStartup, fileDialogsShowChineseTexts)
{
    for (const auto mode : {QFileDialog::AcceptSave, QFileDialog::AcceptOpen}) {
        QFileDialog dialog(nullptr, QStringLiteral("备份为"));
        // A native dialog has no Qt button box inside it for findChild to return.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(mode);
        auto *buttons = dialog.findChild<QDialogButtonBox *>();
        ASSERT_NE(buttons, nullptr);
        const QString accept = mode == QFileDialog::AcceptSave ? QStringLiteral("保存") : QStringLiteral("打开");
        // The box holds the accept button as Open or as Save, and button() gives null for the one
        // it lacks.
        const QPushButton *acceptButton = buttons->button(QDialogButtonBox::Open)
                                              ? buttons->button(QDialogButtonBox::Open)
                                              : buttons->button(QDialogButtonBox::Save);
        ASSERT_NE(acceptButton, nullptr);
        EXPECT_TRUE(acceptButton->text().contains(accept)) << acceptButton->text().toStdString();
        EXPECT_TRUE(buttons->button(QDialogButtonBox::Cancel)->text().contains(QStringLiteral("取消")));
    }
}

TEST(AppStartup, calendarsNameMonthsAndDaysInChinese)
{
    EXPECT_EQ(QLocale().monthName(1), QStringLiteral("一月"));
    QCalendarWidget calendar;
    EXPECT_EQ(calendar.locale().language(), QLocale::Chinese);
    // Qt counts weekdays from 1 for Monday.
    EXPECT_EQ(calendar.locale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));
}

TEST(AppStartup, theInstalledProgramsDataFolderIsQtsAppDataLocation)
{
    kelvane::test::TempFolder folder;
    const QByteArray old = qgetenv("XDG_DATA_HOME");
    // Set before either side is asked, so that both derive their path from the same temporary
    // root.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(folder.path().string()));
    const QString qtFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_EQ(kelvane::FileIo::pathFromUtf8(qtFolder.toStdString()), kelvane::AppPaths::defaultUserDataFolder());
    // The environment belongs to the whole process, so the earlier value is put back for the tests
    // that follow.
    qputenv("XDG_DATA_HOME", old);
}
