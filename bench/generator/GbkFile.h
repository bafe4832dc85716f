// Writes UTF-8 text to a file as GBK, in chunks, so million-row reports need little memory.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace kelvane::gen {

class GbkFile {
public:
    explicit GbkFile(const std::filesystem::path &path);
    GbkFile(const GbkFile &) = delete;
    GbkFile &operator=(const GbkFile &) = delete;

    bool ok() const { return stream_.good(); }
    // Text to append; whole lines only, so that a chunk never ends inside a character.
    std::string &text() { return pending_; }
    // Converts and writes what is pending once it is large.
    void flushIfLarge();
    // Writes the rest and closes the file; false when any write failed.
    bool finish();

private:
    void flush();

    std::ofstream stream_;
    std::string pending_;
};

// Appends one cell in double quotes, doubling any quote inside; `prefixed` puts the spreadsheet
// text prefix "=" in front. `first` is false for every cell after the first of a line.
void appendCell(std::string &line, std::string_view text, bool first = false, bool prefixed = false);

} // namespace kelvane::gen
