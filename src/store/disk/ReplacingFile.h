// Writes a file under a temporary name beside it and moves it into place at the end, so that a write
// that fails halfway (a full disk, a file opened elsewhere) or a power cut leaves the old file as it was.
//
// A symbolic link is written through: the file it points to gets the new bytes and the link stays. A
// replaced file keeps its permissions (and its owner, where the system allows it); a new file gets the
// access the caller asks for.
#pragma once

#include "store/disk/Platform.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace kelvane {

enum class NewFileAccess {
    Shared,  // as the user's umask allows: settings, keyword lists, templates
    Private, // the owner alone (mode 600): exports, backups and lists that hold customers' data
};

class ReplacingFile {
public:
    ReplacingFile(std::filesystem::path target, NewFileAccess access);
    ~ReplacingFile(); // removes the temporary file unless commit() succeeded
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // False once anything failed; failure() then says why, in words for the user.
    bool ok() const { return failure_.empty(); }
    const std::string &failure() const { return failure_; }

    // Hands the bytes to the system at once, so that a full disk is known here and not only at commit().
    bool write(std::string_view bytes);
    // Writes the whole of another file, copied by the system itself (no pass through this process).
    // `copied`, when given, hears the bytes copied so far and the file's size after every part.
    using CopyProgress = platform::CopyProgress;
    bool copyFrom(const std::filesystem::path &source, const CopyProgress &copied = {});
    // Writes the temporary file to the disk and puts it in the target's place.
    bool commit();

private:
    void fail(const std::string &reason);
    void failWith(const platform::FileError &error);

    std::filesystem::path target_; // the file itself, symbolic links followed
    std::filesystem::path partial_;
    platform::OpenFile file_;
    std::string failure_;
    bool committed_ = false;
};

// Writes the bytes as one file, replacing it; the reason of a failure, or nothing.
std::string writeReplacing(const std::filesystem::path &target, std::string_view bytes, NewFileAccess access);

} // namespace kelvane
