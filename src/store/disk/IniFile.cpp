/*
 * Looks up and sets single values in an INI file kept as GBK, working on UTF-8 lines in between.
 * Reading and writing both load the whole file through readText(), which tells a missing file from
 * an unusable one: a read gives an empty value for either, while a write creates the first and
 * refuses the second. A write changes or adds one entry and saves all the lines again, those it
 * does not understand included.
 */
#include "store/disk/IniFile.h"
#include "text/TextTrim.h"

#include "store/disk/FileIo.h"
#include "text/GbkCodec.h"

#include <optional>
#include <vector>

namespace kelvane::IniFile {

namespace {

// Accepts LF and CRLF endings alike. A line break at the end of the text adds no empty last line,
// so repeated writes do not make the file grow.
std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Sets `name` only when it returns true: the callers' loops keep the current section in it across
// other lines. Blanks inside the brackets are trimmed as well, so "[ a ]" names "a".
bool isSectionLine(const std::string &line, std::string *name)
{
    const std::string t(trimView(line));
    if (t.size() < 2 || t.front() != '[' || t.back() != ']')
        return false;
    if (name)
        *name = std::string(trimView(std::string_view(t).substr(1, t.size() - 2)));
    return true;
}

// Splits at the first '=', so "k = a=b" gives "a=b". The key is compared exactly, upper and lower
// case being different.
bool isKeyLine(const std::string &line, const std::string &key, std::string *value)
{
    const auto equals = line.find('=');
    if (equals == std::string::npos || trimView(std::string_view(line).substr(0, equals)) != key)
        return false;
    if (value)
        *value = std::string(trimView(std::string_view(line).substr(equals + 1)));
    return true;
}

// A settings file holds a few lines; anything larger is no settings file of ours.
constexpr std::uint64_t kMaxIniBytes = 1 << 20;

// The file's text as UTF-8; nothing when it is missing. `valid` says whether it was a GBK text (a folder,
// a pipe, a device or a file over kMaxIniBytes is none, and is neither read nor replaced).
std::optional<std::string> readText(const std::filesystem::path &file, bool &valid)
{
    valid = true;
    FileIo::FileBytes read = FileIo::readFile(file, kMaxIniBytes);
    // `valid` is still true here, which lets write() start a new file.
    if (read.fault == ReadFault::Missing)
        return std::nullopt;
    valid = read.fault == ReadFault::None;
    if (!valid)
        return std::string();
    const std::string &bytes = read.bytes;
    // A byte order mark means UTF-8 or UTF-16 text, so the file is turned down before any
    // conversion from GBK.
    const bool hasBom =
        bytes.rfind("\xEF\xBB\xBF", 0) == 0 || bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0;
    valid = !hasBom && bytes.find('\0') == std::string::npos && isValidGbk(bytes);
    return valid ? gbkToUtf8(bytes) : std::string();
}

std::string readValue(const std::filesystem::path &file, const std::string &section, const std::string &key)
{
    bool valid = true;
    const auto text = readText(file, valid);
    if (!text || !valid)
        return {};
    std::string current;
    bool inSection = false;
    for (const std::string &line : splitLines(*text)) {
        if (isSectionLine(line, &current)) {
            inSection = current == section;
            continue;
        }
        std::string value;
        if (inSection && isKeyLine(line, key, &value))
            return value;
    }
    // A key that is absent and a key with an empty value look the same to the caller.
    return {};
}

// Where a key stands in the lines, or where it would go in its section.
struct KeyPlace {
    std::optional<std::size_t> keyLine;
    // The index at which a new entry is inserted; empty when there is no such section.
    std::optional<std::size_t> sectionEnd;
};

KeyPlace locateKey(const std::vector<std::string> &lines, const std::string &section, const std::string &key)
{
    KeyPlace place;
    std::string current;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (isSectionLine(lines[i], &current)) {
            if (inSection)
                break;
            inSection = current == section;
            if (inSection)
                place.sectionEnd = i + 1;
        } else if (inSection && isKeyLine(lines[i], key, nullptr)) {
            place.keyLine = i;
            break;
        } else if (inSection && !trimView(lines[i]).empty()) {
            // Blank lines do not move the end, so a new key joins the section's entries: for
            // "[a]", "x=1", "", "[b]" it is inserted at index 2, above the blank line.
            place.sectionEnd = i + 1;
        }
    }
    return place;
}

} // namespace

std::string read(const std::filesystem::path &file, const std::string &section, const std::string &key)
{
    return readValue(file, section, key);
}

bool write(const std::filesystem::path &file, const std::string &section, const std::string &key,
           const std::string &value)
{
    bool valid = true;
    const auto text = readText(file, valid);
    if (!valid)
        return false;
    std::vector<std::string> lines = text ? splitLines(*text) : std::vector<std::string>{};
    const std::string entry = key + "=" + value;
    const KeyPlace place = locateKey(lines, section, key);
    if (place.keyLine) {
        // The whole line is replaced, so any blanks around the old '=' are gone.
        lines[*place.keyLine] = entry;
    } else if (place.sectionEnd) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*place.sectionEnd), entry);
    } else {
        lines.push_back("[" + section + "]");
        lines.push_back(entry);
    }
    std::string out;
    // Every line gets CRLF, also in a file that had bare LF.
    for (const std::string &line : lines)
        out += line + "\r\n";
    return FileIo::writeAll(file, utf8ToGbk(out));
}

} // namespace kelvane::IniFile
