#include "app/AppStartup.h"

#include "state/AppState.h"
#include "state/DatabaseChoice.h"
#include "store/disk/FileIo.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTranslator>

namespace {

// Qt's catalogue from Qt's own folder, or from a "translations" folder shipped beside the program.
bool installQtTranslations(QApplication &app)
{
    // Tried in this order; the first folder whose catalogue loads wins and the other is not looked
    // at.
    const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                 QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    for (const QString &folder : folders) {
        // installTranslator takes no ownership, so the application as parent keeps the translator
        // alive as long as its texts are needed.
        auto *translator = new QTranslator(&app);
        if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                             folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
        delete translator;
    }
    return false;
}

} // namespace

bool prepareApplication(QApplication &app)
{
    // Qt's AppDataLocation is then <data home>/kelvane, the folder the command line uses too.
    QCoreApplication::setApplicationName(QStringLiteral("kelvane"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    return installQtTranslations(app);
}

kelvane::AppPaths resolveAppPaths()
{
    const auto executableFolder = kelvane::FileIo::pathFromUtf8(QCoreApplication::applicationDirPath().toStdString());
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Qt returns an empty string when it cannot determine a writable location; the built-in
    // default then steps in.
    const auto userDataFolder = userData.isEmpty() ? kelvane::AppPaths::defaultUserDataFolder()
                                                   : kelvane::FileIo::pathFromUtf8(userData.toStdString());
    return kelvane::AppPaths::resolve(executableFolder, userDataFolder);
}

void resolveRegister(kelvane::AppState &state)
{
    state.paths = resolveAppPaths();
    // Reads the paths stored just above, so the two assignments cannot change places.
    state.databaseServer = kelvane::chosenDatabaseServer(state.paths);
}
