// The program folder and everything the program keeps under it.
#pragma once

#include <filesystem>

namespace kelvane {

struct AppPaths {
    std::filesystem::path programFolder;

    // The folder the program keeps its data in: the one KELVANE_HOME names when it is set; else the
    // executable's own folder for a copy run from a folder of its own; else, for an installed copy (the
    // executable in the install's bin folder, or in a folder the user cannot write), userDataFolder.
    static AppPaths resolve(const std::filesystem::path &executableFolder, const std::filesystem::path &userDataFolder);
    // The user's own data folder for the program, as Qt's AppDataLocation names it:
    // $XDG_DATA_HOME/kelvane, or ~/.local/share/kelvane.
    static std::filesystem::path defaultUserDataFolder();

    std::filesystem::path settingsFile() const;
    std::filesystem::path dataFolder() const;
    std::filesystem::path databaseFile() const;
    std::filesystem::path backupFolder() const;
};

// The bin folder the package installs the programs to.
std::filesystem::path installedBinFolder();
// True when the executable in this folder is an installed copy, whose folder is not the user's.
bool isInstalledProgramFolder(const std::filesystem::path &executableFolder);

} // namespace kelvane
