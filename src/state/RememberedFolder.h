// Where the import and export file dialogs start: set.ini remembers the last file taken or written.
#pragma once

#include <filesystem>

namespace kelvane {

struct AppPaths;

// The section and key of set.ini that remember where the last import or export file was taken from.
inline constexpr const char *kSettingsSection = "客户管理";
inline constexpr const char *kLastImportKey = "最后导入";

// Where the file dialogs start: the remembered folder, or the folder of the remembered file.
std::filesystem::path rememberedFolder(const AppPaths &paths);

// Remembers the chosen file (its full path) for the next dialog.
void rememberFile(const AppPaths &paths, const std::filesystem::path &chosen);

} // namespace kelvane
