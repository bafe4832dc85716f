// Which database the program works on: the file data/data.vorn, or the shared register on a PostgreSQL
// server named by a libpq connection string or service name (see README).
#pragma once

#include <string>

namespace kelvane {

struct AppPaths;

// Where set.ini names the server (GBK, like the rest of the file).
inline constexpr const char *kDatabaseSection = "数据库";
inline constexpr const char *kDatabaseServerKey = "服务器";
// The environment variable that names the server.
inline constexpr const char *kDatabaseVariable = "KELVANE_DATABASE";

// The server the command line names, else the one KELVANE_DATABASE names, else the one in set.ini; empty
// for the file.
std::string chosenDatabaseServer(const AppPaths &paths, const std::string &commandLine = {});

} // namespace kelvane
