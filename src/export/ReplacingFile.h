// Writes a file under a temporary name beside it and moves it into place at the end, so that a write
// that fails halfway (a full disk, a file opened elsewhere) leaves the old file as it was.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace kelvane {

class ReplacingFile {
public:
    explicit ReplacingFile(std::filesystem::path target);
    ~ReplacingFile(); // removes the temporary file unless commit() succeeded
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // False once anything failed; failure() then says why, in words for the user.
    bool ok() const { return failure_.empty(); }
    const std::string &failure() const { return failure_; }

    bool write(std::string_view bytes);
    // Closes the temporary file and puts it in the target's place.
    bool commit();

private:
    void fail(const std::string &reason);

    std::filesystem::path target_;
    std::filesystem::path partial_;
    std::ofstream out_;
    std::string failure_;
    bool committed_ = false;
};

// Writes the bytes as one file, replacing it; the reason of a failure, or nothing.
std::string writeReplacing(const std::filesystem::path &target, std::string_view bytes);

} // namespace kelvane
