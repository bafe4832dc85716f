// GBK on Windows: the system's code page 936 for the one- and two-byte characters, read once into tables,
// and GB18030's forms (Gb18030Form) for the rest. Bytes that are no character follow the rule of the ICU
// build: a lead byte without a trail byte after it is one U+FFFD and the next byte is read again; a
// four-byte sequence GB18030 does not assign is one U+FFFD.
#include "text/GbkCodec.h"

#include "text/Gb18030Form.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace kelvane {

namespace {

constexpr UINT kGbkCodePage = 936;
constexpr unsigned kFirstLead = 0x81;
constexpr unsigned kLastLead = 0xFE;
constexpr unsigned kFirstTrail = 0x40;
constexpr unsigned kLastTrail = 0xFE;
constexpr unsigned kTrailCount = kLastTrail - kFirstTrail + 1;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// A character as UTF-8; `length` 0 where the code page has none.
struct Utf8Character {
    unsigned char length = 0;
    char bytes[3] = {};
};

void appendUtf8(char32_t c, std::string &out)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

struct CodePageTables {
    bool ready = false;
    std::vector<Utf8Character> pairs; // (lead - 0x81) * 191 + (trail - 0x40)
    std::vector<std::uint16_t> bytes; // a BMP character's GBK bytes (lead << 8 | trail, or one byte); 0: none
};

Utf8Character pairCharacter(unsigned lead, unsigned trail)
{
    const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    wchar_t unit[2];
    Utf8Character character;
    if (MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, bytes, 2, unit, 2) != 1)
        return character;
    std::string utf8;
    appendUtf8(unit[0], utf8);
    if (utf8.size() > 3)
        return character;
    character.length = static_cast<unsigned char>(utf8.size());
    std::memcpy(character.bytes, utf8.data(), utf8.size());
    return character;
}

std::uint16_t gbkBytesOf(wchar_t unit)
{
    char bytes[4];
    BOOL usedDefault = FALSE;
    const int written =
        WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, &unit, 1, bytes, sizeof bytes, nullptr, &usedDefault);
    if (usedDefault || written < 1 || written > 2)
        return 0;
    const auto first = static_cast<unsigned char>(bytes[0]);
    return written == 1 ? first : static_cast<std::uint16_t>(first << 8 | static_cast<unsigned char>(bytes[1]));
}

CodePageTables buildTables()
{
    CodePageTables tables;
    if (!IsValidCodePage(kGbkCodePage))
        return tables;
    tables.pairs.resize((kLastLead - kFirstLead + 1) * kTrailCount);
    for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) {
        for (unsigned trail = kFirstTrail; trail <= kLastTrail; ++trail) {
            if (trail != 0x7F)
                tables.pairs[(lead - kFirstLead) * kTrailCount + (trail - kFirstTrail)] = pairCharacter(lead, trail);
        }
    }
    tables.bytes.resize(0x10000);
    for (unsigned c = 0x80; c < 0x10000; ++c) {
        if (c < 0xD800 || c > 0xDFFF)
            tables.bytes[c] = gbkBytesOf(static_cast<wchar_t>(c));
    }
    tables.ready = true;
    return tables;
}

const CodePageTables &tables()
{
    static const CodePageTables built = buildTables();
    return built;
}

bool isDigitByte(unsigned char c)
{
    return c >= 0x30 && c <= 0x39;
}
bool isLeadByte(unsigned char c)
{
    return c >= kFirstLead && c <= kLastLead;
}
bool isTrailByte(unsigned char c)
{
    return c >= kFirstTrail && c <= kLastTrail && c != 0x7F;
}

bool isFourByteAt(const unsigned char *bytes, std::size_t i, std::size_t size)
{
    return i + 3 < size && isLeadByte(bytes[i]) && isDigitByte(bytes[i + 1]) && isLeadByte(bytes[i + 2]) &&
           isDigitByte(bytes[i + 3]);
}

// Decodes `gbk`, appending to `out` when given; `replaced` counts the bytes read as U+FFFD. False when the
// tables could not be built.
bool decode(std::string_view gbk, std::string *out, std::size_t &replaced)
{
    const CodePageTables &table = tables();
    if (!table.ready)
        return false;
    const auto *bytes = reinterpret_cast<const unsigned char *>(gbk.data());
    const std::size_t size = gbk.size();
    if (out)
        out->reserve(out->size() + size + size / 2);
    std::string scratch;
    std::string &sink = out ? *out : scratch;
    auto replace = [&] {
        ++replaced;
        if (out)
            sink += kReplacement;
    };
    std::size_t i = 0;
    while (i < size) {
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            if (out)
                sink += static_cast<char>(c);
            ++i;
        } else if (c == 0x80 || c == 0xFF) {
            // Code page 936's own single bytes: the euro sign and the private-use U+F8F5.
            if (out)
                appendUtf8(c == 0x80 ? U'\u20AC' : U'\uF8F5', sink);
            ++i;
        } else if (isFourByteAt(bytes, i, size)) {
            const auto character = gb18030FourByteCharacter(gbk.substr(i, 4));
            if (!character)
                replace();
            else if (out)
                appendUtf8(*character, sink);
            i += 4;
        } else if (i + 1 < size && isTrailByte(bytes[i + 1])) {
            const Utf8Character &character = table.pairs[(c - kFirstLead) * kTrailCount + (bytes[i + 1] - kFirstTrail)];
            if (character.length == 0)
                replace();
            else if (out)
                sink.append(character.bytes, character.length);
            i += 2;
        } else {
            replace();
            ++i;
        }
    }
    return true;
}

// The UTF-8 text as UTF-16 with the system's U+FFFD for bytes that are no UTF-8.
std::wstring utf16Of(std::string_view utf8)
{
    if (utf8.empty() || utf8.size() > static_cast<std::size_t>(INT_MAX))
        return {};
    const int length = static_cast<int>(utf8.size());
    std::wstring units(utf8.size(), L'\0');
    const int written = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, units.data(), length);
    units.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return units;
}

} // namespace

std::string gbkToUtf8(std::string_view gbk)
{
    std::string out;
    std::size_t replaced = 0;
    decode(gbk, &out, replaced);
    return out;
}

std::size_t appendGbkAsUtf8(std::string_view gbk, std::string &out)
{
    std::size_t replaced = 0;
    decode(gbk, &out, replaced);
    return replaced;
}

bool isValidGbk(std::string_view gbk)
{
    std::size_t replaced = 0;
    return decode(gbk, nullptr, replaced) && replaced == 0;
}

std::string utf8ToGbk(std::string_view utf8)
{
    const CodePageTables &table = tables();
    if (!table.ready)
        return {};
    const std::wstring units = utf16Of(utf8);
    std::string out;
    out.reserve(units.size() * 2);
    for (std::size_t i = 0; i < units.size(); ++i) {
        const auto unit = static_cast<char32_t>(units[i]);
        if (unit < 0x80) {
            out += static_cast<char>(unit);
            continue;
        }
        char32_t character = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            character = 0x10000 + ((unit - 0xD800) << 10) + (static_cast<char32_t>(units[i + 1]) - 0xDC00);
            ++i;
        }
        const std::uint16_t gbk = character < 0x10000 ? table.bytes[character] : 0;
        if (gbk > 0xFF) {
            out += static_cast<char>(gbk >> 8);
            out += static_cast<char>(gbk & 0xFF);
        } else if (gbk != 0) {
            out += static_cast<char>(gbk);
        } else {
            const std::string form = gb18030Bytes(character);
            out += form.empty() ? std::string("?") : form; // a lone surrogate, as the ICU build writes it
        }
    }
    return out;
}

} // namespace kelvane
