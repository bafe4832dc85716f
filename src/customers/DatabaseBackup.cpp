#include "customers/DatabaseBackup.h"

#include "store/AppState.h"
#include "store/FileIo.h"
#include "store/Host.h"

#include <cstdio>
#include <ctime>

namespace kelvane {

namespace {

constexpr const char *kExtension = ".vorn";

bool endsWithExtension(const std::string &name)
{
    const std::string extension = kExtension;
    if (name.size() < extension.size())
        return false;
    for (std::size_t i = 0; i < extension.size(); ++i) {
        char c = name[name.size() - extension.size() + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != extension[i])
            return false;
    }
    return true;
}

bool isSameFile(const std::filesystem::path &a, const std::filesystem::path &b)
{
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// Copies through a temporary file beside the target, so that a failed copy (a full disk, say)
// never leaves a half-written backup in place of an older good one.
BackupResult copyFile(const std::filesystem::path &source, const std::filesystem::path &target)
{
    std::filesystem::path partial = target;
    partial += ".part";
    std::error_code error;
    std::filesystem::copy_file(source, partial, std::filesystem::copy_options::overwrite_existing, error);
    if (!error)
        std::filesystem::rename(partial, target, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return {false, "无法写入文件：" + FileIo::pathToUtf8(target)};
    }
    return {true, {}};
}

} // namespace

std::string defaultBackupName(const std::string &day)
{
    return "客户信息管理_" + day;
}

std::filesystem::path withBackupExtension(const std::filesystem::path &path)
{
    if (endsWithExtension(FileIo::pathToUtf8(path.filename())))
        return path;
    std::filesystem::path result = path;
    result += kExtension;
    return result;
}

std::string todayText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return text;
}

BackupResult copyDatabaseTo(AppState &state, const std::filesystem::path &target)
{
    const std::filesystem::path source = state.paths.databaseFile();
    std::error_code error;
    if (!std::filesystem::is_regular_file(source, error))
        return {false, "找不到数据库文件：" + FileIo::pathToUtf8(source)};
    // Replacing the live file would leave the open connection writing to a deleted one.
    if (isSameFile(source, target))
        return {false, "不能备份到数据库文件本身，请另选一个文件名。"};

    // The transaction holds the connection (no statement of this program runs) and, once it has
    // read, SQLite's shared lock on the file (no other program can write it). It cannot begin
    // while this thread is inside a transaction whose changes may be half in the file.
    Transaction reading(state.database);
    if (state.database.isOpen()) {
        if (!reading.active() || !state.database.execute("SELECT count(*) FROM sqlite_master"))
            return {false, "数据库正忙，请稍后再试。"};
    }
    return copyFile(source, target);
}

bool backupDatabase(AppState &state, Host &host, const std::string &day)
{
    const std::filesystem::path folder = state.paths.backupFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        host.notice("数据库备份失败！\r\n无法创建文件夹：" + FileIo::pathToUtf8(folder));
        return false;
    }

    FileDialogRequest request;
    request.title = "备份为";
    request.filter = "Kelvane数据库|*.vorn";
    request.defaultExtension = kExtension;
    request.initialFolder = folder;
    request.initialName = defaultBackupName(day);
    const auto chosen = host.saveFileDialog(request);
    if (!chosen)
        return false;

    const BackupResult result = copyDatabaseTo(state, withBackupExtension(*chosen));
    if (!result.ok) {
        host.notice("数据库备份失败！\r\n" + result.error);
        return false;
    }
    host.message("数据库备份成功！！！", MessageStyle::Ok | MessageStyle::IconInformation, "恭喜");
    return true;
}

} // namespace kelvane
