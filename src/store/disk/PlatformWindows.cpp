// The Win32 forms: MoveFileExW replaces a file written through to the disk, FlushFileBuffers writes a
// file out, a private file is made with CREATE_NEW under a security descriptor that lets its owner alone
// in, CopyFileExW copies, and the folders come from SHGetKnownFolderPath and GetModuleFileNameW. Every
// path goes to the system as UTF-16.
#include "store/disk/Platform.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace kelvane::platform {

namespace {

// Protected from what the folder passes on; full access for the file's owner alone.
constexpr const wchar_t *kOwnerAlone = L"D:P(A;;FA;;;OW)";
// Bounds reads as well as writes: a std::size_t can exceed what the DWORD counts of WriteFile and
// ReadFile hold, so one call moves 16 MiB at most.
constexpr DWORD kWritePart = 16u << 20;

// ERROR_SUCCESS comes back as Other with ERROR_GEN_FAILURE, so that a call that failed without
// setting an error still gives a FileError that tests as true.
FileError errorOf(DWORD error)
{
    switch (error) {
    case ERROR_SUCCESS:
        return {FileFault::Other, static_cast<long>(ERROR_GEN_FAILURE)};
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
        return {FileFault::NoPermission, static_cast<long>(error)};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_QUOTA_EXCEEDED:
        return {FileFault::DiskFull, static_cast<long>(error)};
    case ERROR_FILE_TOO_LARGE:
        return {FileFault::TooLarge, static_cast<long>(error)};
    case ERROR_WRITE_PROTECT:
        return {FileFault::ReadOnlyDisk, static_cast<long>(error)};
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_DIRECTORY:
        return {FileFault::NoFolder, static_cast<long>(error)};
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return {FileFault::Busy, static_cast<long>(error)};
    case ERROR_FILENAME_EXCED_RANGE:
        return {FileFault::NameTooLong, static_cast<long>(error)};
    case ERROR_CANT_RESOLVE_FILENAME:
        return {FileFault::LinkLoop, static_cast<long>(error)};
    default:
        return {FileFault::Other, static_cast<long>(error)};
    }
}

// Has to come straight after the failing call, as a later Win32 call may overwrite the thread's
// last error.
FileError lastError()
{
    return errorOf(GetLastError());
}

HANDLE handleOf(const OpenFile &file)
{
    return reinterpret_cast<HANDLE>(file.handle());
}

// CreateFileW marks a failure with INVALID_HANDLE_VALUE and not with null; turned into kClosed, it
// makes OpenFile::isOpen() false.
std::intptr_t valueOf(HANDLE handle)
{
    return handle == INVALID_HANDLE_VALUE ? OpenFile::kClosed : reinterpret_cast<std::intptr_t>(handle);
}

// The system allocates a converted security descriptor with LocalAlloc, so it has to be given back
// with LocalFree and not with delete.
struct LocalFreer {
    void operator()(void *memory) const { LocalFree(memory); }
};

// A security descriptor from its SDDL text, freed when it goes.
std::unique_ptr<void, LocalFreer> descriptorOf(const wchar_t *sddl)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr))
        return nullptr;
    return std::unique_ptr<void, LocalFreer>(descriptor);
}

// The share mode of 0 keeps other opens out while the handle lives, so copyInto has to close it
// before CopyFileExW can write to the same name. WRITE_DAC lets createReplacement change the
// access list through this handle.
HANDLE openForWriting(const std::filesystem::path &file, DWORD disposition, SECURITY_ATTRIBUTES *security)
{
    // FILE_FLAG_OPEN_REPARSE_POINT: a link left under the temporary name is replaced, not followed.
    return CreateFileW(file.c_str(), GENERIC_WRITE | READ_CONTROL | WRITE_DAC, 0, security, disposition,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Gives the new file the permissions of the one it replaces (its access list; an owner other than this
// user needs a privilege the seller's account does not have).
void keepPermissions(HANDLE file, const std::filesystem::path &replaced)
{
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(replaced.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return;
    // `acl` points into `descriptor` and is not freed on its own, so the descriptor may go only
    // after this call has used the list.
    SetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, acl, nullptr);
    LocalFree(descriptor);
}

// The path of a known folder, or nothing.
std::filesystem::path knownFolder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    std::filesystem::path folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path)))
        folder = path;
    // The buffer has to be freed whether the call succeeded or not; a null pointer is accepted.
    CoTaskMemFree(path);
    return folder;
}

std::filesystem::path appDataFolder()
{
    return knownFolder(FOLDERID_RoamingAppData);
}

// CopyFileExW calls this as the copy goes on, with the CopyProgress of copyInto as `context`. The
// total passed on is never below the bytes copied, an empty function is skipped, and
// PROGRESS_CONTINUE lets the copy go on.
DWORD CALLBACK reportCopied(LARGE_INTEGER total, LARGE_INTEGER copied, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD,
                            HANDLE, HANDLE, LPVOID context)
{
    const auto *progress = static_cast<const CopyProgress *>(context);
    if (*progress)
        (*progress)(
            static_cast<std::uintmax_t>(copied.QuadPart),
            std::max(static_cast<std::uintmax_t>(copied.QuadPart), static_cast<std::uintmax_t>(total.QuadPart)));
    return PROGRESS_CONTINUE;
}

} // namespace

OpenFile::~OpenFile()
{
    close();
}

OpenFile &OpenFile::operator=(OpenFile &&other) noexcept
{
    // Without this test, moving a file into itself would close the very handle it has to keep.
    if (this != &other) {
        close();
        handle_ = other.release();
    }
    return *this;
}

std::intptr_t OpenFile::release()
{
    const std::intptr_t handle = handle_;
    handle_ = kClosed;
    return handle;
}

FileError OpenFile::close()
{
    if (!isOpen())
        return {};
    // release() empties handle_ first, so the destructor does not close the same handle a second
    // time, even when CloseHandle fails.
    return CloseHandle(reinterpret_cast<HANDLE>(release())) ? FileError{} : lastError();
}

FileState fileState(const std::filesystem::path &file)
{
    FileState state;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data))
        return state;
    // The mode, owner and group keep their defaults here: on Windows the access list carries the
    // permissions, and keepPermissions reads it from the replaced file itself.
    state.exists = true;
    state.isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    state.isRegularFile = !state.isFolder && (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
    return state;
}

OpenFile createReplacement(const std::filesystem::path &partial, const std::filesystem::path &target,
                           const FileState &replaced, NewFileReaders readers, FileError &error)
{
    // Built only for a new private file, as a replaced file passes on its own access list. It has
    // to live until the end of the function: `security` holds just a pointer to it, and it is
    // applied again after the open.
    const auto ownerAlone =
        !replaced.exists && readers == NewFileReaders::OwnerAlone ? descriptorOf(kOwnerAlone) : nullptr;
    SECURITY_ATTRIBUTES security{sizeof security, ownerAlone.get(), FALSE};
    // CREATE_ALWAYS empties a file already under this name but leaves it its old access list;
    // `security` counts only for a file made by this call, hence the second setting below.
    const HANDLE handle = openForWriting(partial, CREATE_ALWAYS, ownerAlone ? &security : nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = lastError();
        return {};
    }
    if (replaced.exists)
        keepPermissions(handle, target);
    else if (ownerAlone) // also over a temporary file a killed write left behind
        SetKernelObjectSecurity(handle, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                ownerAlone.get());
    return OpenFile(valueOf(handle));
}

FileError writeBytes(OpenFile &file, std::string_view bytes)
{
    // 40 MiB goes out as 16, 16 and 8 MiB when each call takes its whole part; after a shorter
    // write the next round starts at the first byte not yet taken.
    while (!bytes.empty()) {
        const DWORD part = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kWritePart));
        DWORD written = 0;
        if (!WriteFile(handleOf(file), bytes.data(), part, &written, nullptr))
            return lastError();
        // A write that takes nothing has to end the loop, or it would go round for ever.
        if (written == 0)
            return errorOf(ERROR_WRITE_FAULT);
        bytes.remove_prefix(written);
    }
    return {};
}

FileError copyInto(OpenFile &file, const std::filesystem::path &partial, const std::filesystem::path &source,
                   const CopyProgress &copied)
{
    const DWORD attributes = GetFileAttributesW(source.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return {FileFault::Unreadable, static_cast<long>(GetLastError())};
    // CopyFileExW writes to a name, so the partial file is closed for it and opened again after.
    if (const FileError closed = file.close())
        return closed;
    // The context parameter is a pointer to non-const data, so the callback is copied. CopyFileExW
    // returns only when the copying is over, so the local copy lives long enough.
    CopyProgress progress = copied;
    BOOL cancel = FALSE;
    const bool done = CopyFileExW(source.c_str(), partial.c_str(), reportCopied, &progress, &cancel,
                                  COPY_FILE_ALLOW_DECRYPTED_DESTINATION);
    // Taken before the file is opened again, since that call can overwrite the last error.
    const FileError error = done ? FileError{} : lastError();
    // OPEN_EXISTING keeps the copied bytes, where CREATE_ALWAYS would empty the file. This also
    // runs after a failed copy, so the caller gets an open file back unless this open fails too;
    // the copy's own error then goes first.
    const HANDLE handle = openForWriting(partial, OPEN_EXISTING, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return error ? error : lastError();
    file = OpenFile(valueOf(handle));
    return error;
}

FileError flushToDisk(OpenFile &file)
{
    return FlushFileBuffers(handleOf(file)) ? FileError{} : lastError();
}

FileError replaceFile(const std::filesystem::path &partial, const std::filesystem::path &target)
{
    // The handle from createReplacement has to be closed by now: it shares nothing, so the move
    // would fail with a sharing violation. Without MOVEFILE_REPLACE_EXISTING an existing target
    // would make it fail.
    return MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? FileError{}
               : lastError();
}

void flushFolder(const std::filesystem::path &)
{
    // MOVEFILE_WRITE_THROUGH has already written the new name out.
}

OpenFile openForReading(const std::filesystem::path &file, ReadOpening &opening, std::uint64_t &size)
{
    opening = ReadOpening::Missing;
    size = 0;
    // CreateFileW cannot open a folder with the flags used below, and that failure would be
    // reported as Missing, so folders are told apart by their attributes first.
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        opening = ReadOpening::NotAFile;
        return {};
    }
    // A named pipe opens without waiting (or not at all); a device (NUL, CON, COM1) opens as a character file.
    OpenFile opened(
        valueOf(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
    if (!opened.isOpen())
        return {};
    LARGE_INTEGER length{};
    // Only a file on a disk passes: a pipe or a character device has another type, and `opened`
    // closes it on the way out.
    if (GetFileType(handleOf(opened)) != FILE_TYPE_DISK || !GetFileSizeEx(handleOf(opened), &length)) {
        opening = ReadOpening::NotAFile;
        return {};
    }
    size = static_cast<std::uint64_t>(length.QuadPart);
    opening = ReadOpening::Opened;
    return opened;
}

std::int64_t readBytes(OpenFile &file, char *into, std::size_t size)
{
    DWORD read = 0;
    // A request for 20 MiB brings 16 MiB at most, so a caller has to read on until it gets 0 and
    // not take a short count for the end.
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(size, kWritePart));
    if (!ReadFile(handleOf(file), into, asked, &read, nullptr))
        return -1;
    return static_cast<std::int64_t>(read);
}

std::filesystem::path userDataFolder()
{
    return appDataFolder() / "kelvane";
}

std::filesystem::path programFile(const char *)
{
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0)
            return {};
        // A name that does not fit is cut, and the length returned then equals the buffer's size,
        // so only a smaller length means a whole name. Otherwise the buffer doubles, from 260 to
        // 520 characters and on.
        if (length < name.size())
            return std::filesystem::path(std::wstring(name.data(), length));
        name.resize(name.size() * 2);
    }
}

bool mayWriteIn(const std::filesystem::path &folder)
{
    // The folder's access list decides, which no attribute tells: a probe file that goes when closed.
    const std::filesystem::path probe = folder / L"kelvane-write-probe.tmp";
    // CREATE_NEW fails on a file that already exists, so FILE_FLAG_DELETE_ON_CLOSE can remove only
    // the probe made here.
    const HANDLE handle = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_EXISTS;
    CloseHandle(handle);
    return true;
}

std::string environmentText(const char *name)
{
    const std::wstring wideName(name, name + std::char_traits<char>::length(name));
    const DWORD length = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (length == 0)
        return {};
    std::wstring value(length, L'\0');
    // The first call counts the terminating null and this one does not: for the value abc they
    // give 4 and 3, and the resize cuts the null off.
    const DWORD written = GetEnvironmentVariableW(wideName.c_str(), value.data(), length);
    value.resize(written);
    // The path class does the conversion from UTF-16 to UTF-8; the char8_t text is then copied
    // byte by byte into a plain string.
    const std::u8string utf8 = std::filesystem::path(value).u8string();
    return std::string(utf8.begin(), utf8.end());
}

std::filesystem::path libpqServiceFile()
{
    const std::filesystem::path folder = appDataFolder();
    // An empty folder is handed back as it is, because appending to it would give a relative path
    // below the current folder.
    return folder.empty() ? folder : folder / "postgresql" / ".pg_service.conf";
}

std::filesystem::path libpqPasswordFile()
{
    const std::filesystem::path folder = appDataFolder();
    return folder.empty() ? folder : folder / "postgresql" / "pgpass.conf";
}

} // namespace kelvane::platform
