// The empty customer database that is written when data.vorn is missing.
#pragma once

#include <filesystem>

namespace kelvane {

namespace TemplateDatabase {

inline constexpr const char *kOrdersTable =
    "CREATE TABLE vexa_com (id INTEGER PRIMARY KEY UNIQUE, dm VARCHAR (50), ddh VARCHAR (45), dz TEXT, "
    "cz VARCHAR (15), qqqq DOUBLE, addtime DATETIME, spsx TEXT, wl VARCHAR (30), kddh VARCHAR (35), ww VARCHAR (50))";
inline constexpr const char *kCustomersTable =
    "CREATE TABLE main_vexa (id INTEGER PRIMARY KEY UNIQUE, qq VARCHAR (25), ww VARCHAR (50), zfb VARCHAR (35), "
    "tel VARCHAR (20), xm VARCHAR (20), yn VARCHAR (5), bs TEXT, wx VARCHAR (20))";

// Writes the template to `path` unless a file is already there; an existing file is never touched.
// False when the folder or the file cannot be made.
bool writeIfMissing(const std::filesystem::path &path);

} // namespace TemplateDatabase

} // namespace kelvane
