#include "store/TemplateDatabase.h"

#include "store/CustomerDatabase.h"
#include "store/sqlite/FileSchema.h"

#include <system_error>

namespace kelvane::TemplateDatabase {

namespace {

// The settings come before the tables because SQLite fixes page size and encoding once the
// database has content.
bool buildTemplate(const std::filesystem::path &path)
{
    CustomerDatabase db;
    if (!db.open(path, true))
        return false;
    bool built = true;
    for (const char *setting : FileSchema::kTemplateSettings)
        built = built && db.execute(setting);
    built = built && db.execute(FileSchema::kOrdersTable) && db.execute(FileSchema::kCustomersTable);
    // Closing comes first in the condition, so it also happens after a failed step.
    return db.close() && built;
}

} // namespace

bool writeIfMissing(const std::filesystem::path &path)
{
    std::error_code error;
    if (std::filesystem::exists(path, error))
        return true;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        return false;
    // Built beside the target and moved into place, so a half-written template never stands as data.vorn.
    std::filesystem::path partial = path;
    // Appends to the whole name, data.vorn becoming data.vorn.new in the same folder, so the later
    // rename stays on one file system.
    partial += ".new";
    std::filesystem::remove(partial, error);
    if (!buildTemplate(partial)) {
        std::filesystem::remove(partial, error);
        return false;
    }
    // Looks again because a rename can replace an existing file, and one may have appeared during
    // the build.
    if (std::filesystem::exists(path, error)) {
        std::filesystem::remove(partial, error);
        return true;
    }
    std::filesystem::rename(partial, path, error);
    return !error;
}

} // namespace kelvane::TemplateDatabase
