/*
 * Derives each path from one program folder, which resolve picks; nothing here creates a folder or
 * file.
 */
#include "store/AppPaths.h"

#include "store/FileIo.h"

#include <cstdlib>

namespace kelvane {

AppPaths AppPaths::resolve(const std::filesystem::path &executableFolder)
{
    const char *home = std::getenv("KELVANE_HOME");
    // Set but empty counts as unset; an empty program folder would make every path relative to the
    // current directory.
    if (home && *home)
        return AppPaths{FileIo::pathFromUtf8(home)};
    return AppPaths{executableFolder};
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
    return programFolder / FileIo::pathFromUtf8("数据库备份");
}

} // namespace kelvane
