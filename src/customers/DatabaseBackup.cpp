#include "customers/DatabaseBackup.h"

#include "state/AppState.h"
#include "state/Host.h"
#include "state/ProgressReport.h"
#include "store/RegisterCopy.h"
#include "store/disk/FileIo.h"
#include "store/disk/ReplacingFile.h"
#include "text/LocalTime.h"

#include <optional>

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

constexpr const char *kPartialSuffix = ".part";

// A backup killed while it copied leaves its temporary beside the target; the next backup into that
// folder removes every such leftover (only names ending in ".vorn.part", which no one else writes).
void removeStaleTemporaries(const std::filesystem::path &folder)
{
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = FileIo::pathToUtf8(entry->path().filename());
        if (name.size() > std::string(kPartialSuffix).size() && name.ends_with(kPartialSuffix) &&
            endsWithExtension(name.substr(0, name.size() - std::string(kPartialSuffix).size())) &&
            entry->is_regular_file(error)) {
            std::error_code ignored;
            std::filesystem::remove(entry->path(), ignored);
        }
    }
}

// Copies through a temporary file beside the target (see ReplacingFile), so that a failed copy (a full
// disk, say) or a power cut never leaves a half-written backup in place of an older good one. A new backup
// is readable by its owner alone: it holds every customer.
BackupResult copyFile(const std::filesystem::path &source, const std::filesystem::path &target,
                      const ReplacingFile::CopyProgress &copied)
{
    ReplacingFile out(target, NewFileAccess::Private);
    if (!out.copyFrom(source, copied) || !out.commit())
        return {false, "无法写入文件：" + FileIo::pathToUtf8(target)};
    return {true, {}};
}

// The dialog makes the backup folder to open in it (FileDialogRequest::makeInitialFolder). A program folder
// that cannot be written must not stop a backup to another folder, so a folder that could not be made is
// told only when the backup goes there.
bool makeBackupFolderFor(const std::filesystem::path &target, const std::filesystem::path &backupFolder)
{
    if (target.parent_path().lexically_normal() != backupFolder.lexically_normal())
        return true;
    std::error_code error;
    std::filesystem::create_directories(backupFolder, error);
    return !error;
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
    return localTimeText(std::chrono::system_clock::now()).substr(0, 10);
}

BackupResult copyDatabaseTo(AppState &state, const std::filesystem::path &target,
                            const ReplacingFile::CopyProgress &copied)
{
    removeStaleTemporaries(target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path());
    // The register as a file: data.vorn held unchanged while it is copied, or a server's snapshot.
    const RegisterFile source(state.database, state.paths.databaseFile(), target);
    if (!source.ok())
        return {false, source.error()};
    // Replacing the live file would leave the open connection writing to a deleted one.
    if (isSameFile(source.file(), target))
        return {false, "不能备份到数据库文件本身，请另选一个文件名。"};
    return copyFile(source.file(), target, copied);
}

bool backupDatabase(AppState &state, Host &host, const std::string &day)
{
    const std::filesystem::path folder = state.paths.backupFolder();
    FileDialogRequest request;
    request.title = "备份为";
    request.filter = "Kelvane数据库|*.vorn";
    request.defaultExtension = kExtension;
    request.initialFolder = folder;
    request.initialName = defaultBackupName(day);
    request.makeInitialFolder = true;
    const auto chosen = host.saveFileDialog(request);
    if (!chosen)
        return false;

    const std::filesystem::path target = withBackupExtension(*chosen);
    if (!makeBackupFolderFor(target, folder)) {
        host.notice("数据库备份失败！\r\n无法创建文件夹：" + FileIo::pathToUtf8(folder));
        return false;
    }
    // A register of millions of customers takes seconds to copy: the bar follows the bytes, and is gone
    // before the message.
    std::optional<ProgressReport> bar;
    const BackupResult result = copyDatabaseTo(state, target, [&](std::uintmax_t copied, std::uintmax_t total) {
        if (!bar)
            bar.emplace(host, static_cast<std::size_t>(total));
        bar->done(static_cast<std::size_t>(copied));
    });
    bar.reset();
    if (!result.ok) {
        host.notice("数据库备份失败！\r\n" + result.error);
        return false;
    }
    host.message("数据库备份成功！！！", MessageStyle::Ok | MessageStyle::IconInformation, "恭喜");
    return true;
}

} // namespace kelvane
