#include "state/DatabaseChoice.h"

#include "state/AppPaths.h"
#include "store/disk/IniFile.h"

#include <cstdlib>

namespace kelvane {

std::string chosenDatabaseServer(const AppPaths &paths, const std::string &commandLine)
{
    if (!commandLine.empty())
        return commandLine;
    if (const char *variable = std::getenv(kDatabaseVariable); variable && *variable)
        return variable;
    return IniFile::read(paths.settingsFile(), kDatabaseSection, kDatabaseServerKey);
}

} // namespace kelvane
