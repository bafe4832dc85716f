/*
 * Keeps a single path in the settings file: rememberFile overwrites it, and rememberedFolder turns
 * it into a folder.
 */
#include "state/RememberedFolder.h"

#include "state/AppPaths.h"
#include "store/disk/FileIo.h"
#include "store/disk/IniFile.h"

namespace kelvane {

std::filesystem::path rememberedFolder(const AppPaths &paths)
{
    const std::string value = IniFile::read(paths.settingsFile(), kSettingsSection, kLastImportKey);
    if (value.empty())
        return {};
    const std::filesystem::path remembered = FileIo::pathFromUtf8(value);
    // A lookup that fails counts as not a directory instead of throwing, so /a/b.csv gives /a.
    std::error_code error;
    if (std::filesystem::is_directory(remembered, error))
        return remembered;
    return remembered.parent_path();
}

void rememberFile(const AppPaths &paths, const std::filesystem::path &chosen)
{
    IniFile::write(paths.settingsFile(), kSettingsSection, kLastImportKey, FileIo::pathToUtf8(chosen));
}

} // namespace kelvane
