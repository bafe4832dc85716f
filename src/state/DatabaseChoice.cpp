/*
 * Takes the first source that gives a non-empty text, so an empty argument or variable passes the
 * choice on and cannot select the file.
 */
#include "state/DatabaseChoice.h"

#include "state/AppPaths.h"
#include "store/disk/IniFile.h"
#include "store/disk/Platform.h"

namespace kelvane {

std::string chosenDatabaseServer(const AppPaths &paths, const std::string &commandLine)
{
    if (!commandLine.empty())
        return commandLine;
    if (std::string variable = platform::environmentText(kDatabaseVariable); !variable.empty())
        return variable;
    return IniFile::read(paths.settingsFile(), kDatabaseSection, kDatabaseServerKey);
}

} // namespace kelvane
