/*
 * Settles on one folder for the program's files and builds the other paths from it by joining
 * names. The choice is made in resolve, which asks isInstalledProgramFolder only when the
 * environment names no folder. The path methods neither create nor check anything on disk.
 */
#include "state/AppPaths.h"

#include "store/disk/FileIo.h"
#include "store/disk/Platform.h"

#ifndef KELVANE_INSTALL_BINDIR
#define KELVANE_INSTALL_BINDIR "/usr/local/bin"
#endif

namespace kelvane {

namespace {

std::filesystem::path environmentPath(const char *name)
{
    return FileIo::pathFromUtf8(platform::environmentText(name));
}

bool samePlace(const std::filesystem::path &a, const std::filesystem::path &b)
{
    // The error overload keeps a failed lookup from throwing. Links are resolved and a missing
    // tail is accepted, so two spellings of one folder compare equal.
    std::error_code error;
    return std::filesystem::weakly_canonical(a, error) == std::filesystem::weakly_canonical(b, error);
}

} // namespace

std::filesystem::path installedBinFolder()
{
    return KELVANE_INSTALL_BINDIR;
}

bool isInstalledProgramFolder(const std::filesystem::path &executableFolder)
{
    // Root may write anywhere, so the install's own bin folder is recognised by its name as well.
    return samePlace(executableFolder, installedBinFolder()) || !platform::mayWriteIn(executableFolder);
}

AppPaths AppPaths::resolve(const std::filesystem::path &executableFolder, const std::filesystem::path &userDataFolder)
{
    // With KELVANE_HOME=/srv/k the database becomes /srv/k/data/data.vorn, wherever the executable
    // lies.
    if (auto home = environmentPath("KELVANE_HOME"); !home.empty())
        return AppPaths{home};
    if (isInstalledProgramFolder(executableFolder))
        return AppPaths{userDataFolder};
    return AppPaths{executableFolder};
}

std::filesystem::path AppPaths::defaultUserDataFolder()
{
    return platform::userDataFolder();
}

std::filesystem::path AppPaths::settingsFile() const
{
    return programFolder / "set.ini";
}

std::filesystem::path AppPaths::dataFolder() const
{
    return programFolder / "data";
}

std::filesystem::path AppPaths::databaseFile() const
{
    return dataFolder() / "data.vorn";
}

std::filesystem::path AppPaths::backupFolder() const
{
    // The name is not ASCII, so it is converted explicitly from UTF-8.
    return programFolder / FileIo::pathFromUtf8("数据库备份");
}

} // namespace kelvane
