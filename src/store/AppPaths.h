// The program folder and everything the program keeps under it.
#pragma once

#include <filesystem>

namespace kelvane {

struct AppPaths {
    std::filesystem::path programFolder;

    // The program folder is the executable's, unless the environment variable KELVANE_HOME names another.
    static AppPaths resolve(const std::filesystem::path &executableFolder);

    std::filesystem::path settingsFile() const;
    std::filesystem::path dataFolder() const;
    std::filesystem::path databaseFile() const;
    std::filesystem::path backupFolder() const;
};

} // namespace kelvane
