// The empty customer database that is written when data.vorn is missing: its two tables are those of
// FileSchema, page size 1024, UTF-8, no rows.
#pragma once

#include <filesystem>

namespace kelvane {

namespace TemplateDatabase {

// Writes the template to `path` unless a file is already there; an existing file is never touched.
// False when the folder or the file cannot be made.
bool writeIfMissing(const std::filesystem::path &path);

} // namespace TemplateDatabase

} // namespace kelvane
