// The operating system's calls the core makes, in one place: PlatformPosix.cpp holds them for Linux,
// PlatformWindows.cpp for Windows, and the rest of the core is written against this header alone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace kelvane::platform {

// What went wrong with a file, in the terms every system's errors share.
enum class FileFault {
    None,
    NoPermission,
    DiskFull,
    TooLarge,
    ReadOnlyDisk,
    NoFolder,
    IsFolder,
    Busy,
    NameTooLong,
    LinkLoop,
    Unreadable, // a file to copy from that cannot be opened
    Other,
};

struct FileError {
    FileFault fault = FileFault::None;
    long code = 0; // the system's own number, for Other
    explicit operator bool() const { return fault != FileFault::None; }
};

// An open file of the system, closed when this goes.
class OpenFile {
public:
    OpenFile() = default;
    explicit OpenFile(std::intptr_t handle) : handle_(handle) {}
    ~OpenFile();
    OpenFile(OpenFile &&other) noexcept : handle_(other.release()) {}
    OpenFile &operator=(OpenFile &&other) noexcept;
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    bool isOpen() const { return handle_ != kClosed; }
    std::intptr_t handle() const { return handle_; }
    std::intptr_t release();
    // Closes the file now; what the system said about the data it still had to write.
    FileError close();

    static constexpr std::intptr_t kClosed = -1;

private:
    std::intptr_t handle_ = kClosed;
};

// A file as it is now (symbolic links followed), for a replacement that keeps its permissions.
struct FileState {
    bool exists = false;
    bool isFolder = false;
    bool isRegularFile = false;
    std::uint32_t mode = 0; // POSIX permission bits
    std::int64_t owner = -1;
    std::int64_t group = -1;
};
FileState fileState(const std::filesystem::path &file);

// Who may read a new file: as the user's defaults allow, or its owner alone.
enum class NewFileReaders { AsUsual, OwnerAlone };

// Opens `partial` for writing, emptied or made, without following a symbolic link left under that name.
// It gets the permissions (and owner, where the system allows) of `target` when that exists (`replaced`
// says), else those `readers` asks for.
OpenFile createReplacement(const std::filesystem::path &partial, const std::filesystem::path &target,
                           const FileState &replaced, NewFileReaders readers, FileError &error);
FileError writeBytes(OpenFile &file, std::string_view bytes);
// Writes the whole of `source` into `file`, which was opened as `partial`, copied by the system itself;
// `copied` hears the bytes so far and the size after every part.
using CopyProgress = std::function<void(std::uintmax_t copied, std::uintmax_t total)>;
FileError copyInto(OpenFile &file, const std::filesystem::path &partial, const std::filesystem::path &source,
                   const CopyProgress &copied);
// Writes what the system holds of the file to the disk.
FileError flushToDisk(OpenFile &file);
// Puts `partial` in the place of `target`, replacing it at once, written through to the disk.
FileError replaceFile(const std::filesystem::path &partial, const std::filesystem::path &target);
// Writes what the system holds of a folder (a new name in it) to the disk, so that it survives a power cut.
void flushFolder(const std::filesystem::path &folder);

// What opening a file for reading found.
enum class ReadOpening { Opened, Missing, NotAFile };
// Opens a file for reading only when it is a regular file, and gives its size. The open never waits (a pipe
// without a writer would block a plain open for reading); a folder, a pipe, a device or a socket is
// refused as NotAFile, a file that is missing or may not be read as Missing.
OpenFile openForReading(const std::filesystem::path &file, ReadOpening &opening, std::uint64_t &size);
// Reads up to `size` bytes into `into`: how many, 0 at the end of the file, -1 on an error.
std::int64_t readBytes(OpenFile &file, char *into, std::size_t size);

// The folder an installed copy keeps its data in: the user's own data folder, then "kelvane".
std::filesystem::path userDataFolder();
// The program's own file; `argv0` where the system does not tell.
std::filesystem::path programFile(const char *argv0);
// Whether this process may make files in the folder.
bool mayWriteIn(const std::filesystem::path &folder);
// An environment variable as UTF-8; empty when it is not set.
std::string environmentText(const char *name);

// The user's libpq files: the service file and the password file, where libpq looks for them.
std::filesystem::path libpqServiceFile();
std::filesystem::path libpqPasswordFile();

} // namespace kelvane::platform
