#include "text/GbkCodec.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace kelvane {

namespace {

constexpr const char *kGbkName = "windows-936-2000";
constexpr const char *kGb18030Name = "gb18030";

struct ConverterCloser {
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openConverter(const char *name)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &status));
    if (U_FAILURE(status))
        converter.reset();
    return converter;
}

bool isDigitByte(unsigned char c)
{
    return c >= 0x30 && c <= 0x39;
}
bool isLeadByte(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}

// A GB18030 four-byte sequence: lead, digit, lead, digit.
bool isFourByteAt(std::string_view bytes, std::size_t i)
{
    if (i + 3 >= bytes.size())
        return false;
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    return isLeadByte(at(i)) && isDigitByte(at(i + 1)) && isLeadByte(at(i + 2)) && isDigitByte(at(i + 3));
}

void appendUtf16AsUtf8(const UChar *units, int32_t count, std::string &out)
{
    if (count == 0)
        return;
    char buffer[3 * 4096 + 4];
    UErrorCode status = U_ZERO_ERROR;
    int32_t written = 0;
    u_strToUTF8WithSub(buffer, sizeof buffer, &written, units, count, 0xFFFD, nullptr, &status);
    if (U_SUCCESS(status))
        out.append(buffer, static_cast<std::size_t>(written));
}

// Decodes a run of bytes with one converter, a piece at a time so a large file needs no second
// full-size buffer; invalid bytes become U+FFFD unless `strict`.
bool decodeRun(UConverter *converter, std::string_view bytes, std::string &out, bool strict)
{
    if (bytes.empty())
        return true;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(converter);
    if (strict)
        ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    const char *source = bytes.data();
    const char *sourceEnd = bytes.data() + bytes.size();
    constexpr int32_t kUnits = 4096;
    UChar units[kUnits + 1];
    int32_t carried = 0; // a high surrogate held back until its partner arrives
    do {
        UChar *target = units + carried;
        status = U_ZERO_ERROR;
        ucnv_toUnicode(converter, &target, units + kUnits, &source, sourceEnd, nullptr, true, &status);
        if (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR)
            return false;
        auto count = static_cast<int32_t>(target - units);
        carried = 0;
        if (status == U_BUFFER_OVERFLOW_ERROR && count > 0 && U16_IS_LEAD(units[count - 1])) {
            carried = 1;
            --count;
        }
        appendUtf16AsUtf8(units, count, out);
        if (carried)
            units[0] = units[count];
    } while (status == U_BUFFER_OVERFLOW_ERROR);
    return true;
}

// A two-byte GBK character as UTF-8; `length` 0 where ICU must be asked in context.
struct Utf8Character {
    unsigned char length = 0;
    char bytes[3] = {};
};

constexpr unsigned kFirstLead = 0x81;
constexpr unsigned kLastLead = 0xFE;
constexpr unsigned kFirstTrail = 0x40;
constexpr unsigned kLastTrail = 0xFE;
constexpr unsigned kTrailCount = kLastTrail - kFirstTrail + 1;

// What the GBK converter gives for every lead/trail pair that it decodes to one character on its own.
// Pairs that ICU rejects or substitutes stay empty, so the context-free lookup never answers for them.
struct PairTable {
    bool ready = false; // both converters open, as the decoding needs them
    std::vector<Utf8Character> pairs;

    const Utf8Character &at(unsigned lead, unsigned trail) const
    {
        return pairs[(lead - kFirstLead) * kTrailCount + (trail - kFirstTrail)];
    }
};

Utf8Character askConverter(UConverter *converter, unsigned lead, unsigned trail)
{
    const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    UChar units[4];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(converter);
    const int32_t count = ucnv_toUChars(converter, units, 4, bytes, 2, &status);
    Utf8Character character;
    if (U_FAILURE(status) || count != 1 || U16_IS_SURROGATE(units[0]))
        return character;
    char utf8[4];
    int32_t length = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(utf8, sizeof utf8, &length, units, 1, &status);
    if (U_FAILURE(status) || length < 1 || length > 3)
        return character;
    character.length = static_cast<unsigned char>(length);
    std::memcpy(character.bytes, utf8, static_cast<std::size_t>(length));
    return character;
}

PairTable buildPairTable()
{
    PairTable table;
    Converter gbk936 = openConverter(kGbkName);
    Converter gb18030 = openConverter(kGb18030Name);
    if (!gbk936 || !gb18030)
        return table;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(gbk936.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        return table;
    table.pairs.resize((kLastLead - kFirstLead + 1) * kTrailCount);
    for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) {
        for (unsigned trail = kFirstTrail; trail <= kLastTrail; ++trail)
            table.pairs[(lead - kFirstLead) * kTrailCount + (trail - kFirstTrail)] =
                askConverter(gbk936.get(), lead, trail);
    }
    table.ready = true;
    return table;
}

const PairTable &pairTable()
{
    static const PairTable table = buildPairTable();
    return table;
}

// The table's answer for the character at `i`, or null where ICU must decode it in context.
const Utf8Character *knownPair(const PairTable &table, const unsigned char *bytes, std::size_t i, std::size_t size)
{
    const unsigned lead = bytes[i];
    if (lead < kFirstLead || lead > kLastLead || i + 1 == size)
        return nullptr;
    const unsigned trail = bytes[i + 1];
    if (trail < kFirstTrail || trail > kLastTrail)
        return nullptr;
    const Utf8Character &character = table.at(lead, trail);
    return character.length > 0 ? &character : nullptr;
}

// Eight ASCII bytes from `at` on, as a report's numbers and punctuation often are.
bool isAsciiWord(const unsigned char *at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return (word & 0x8080808080808080u) == 0;
}

// Appends the ASCII bytes and table pairs from `i` on; returns where the table could not answer.
// The converter's state is clean before and after each of them, so they decode the same alone.
std::size_t decodeKnown(const PairTable &table, std::string_view gbk, std::size_t i, std::string &out)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(gbk.data());
    const std::size_t size = gbk.size();
    constexpr std::size_t kPiece = 8192;
    char buffer[kPiece * 2 + 8]; // a piece's pairs grow by half at most; the last may reach one byte past
    while (i < size) {
        const std::size_t pieceEnd = std::min(size, i + kPiece);
        char *target = buffer;
        bool stopped = false;
        while (i < pieceEnd) {
            if (i + 8 <= pieceEnd && isAsciiWord(bytes + i)) {
                std::memcpy(target, bytes + i, 8);
                target += 8;
                i += 8;
                continue;
            }
            if (bytes[i] < 0x80) {
                *target++ = static_cast<char>(bytes[i++]);
                continue;
            }
            const Utf8Character *character = knownPair(table, bytes, i, size);
            if (!character) {
                stopped = true;
                break;
            }
            std::memcpy(target, character->bytes, 3);
            target += character->length;
            i += 2;
        }
        out.append(buffer, static_cast<std::size_t>(target - buffer));
        if (stopped)
            break;
    }
    return i;
}

// Skips the ASCII bytes and table pairs from `i` on, all of them valid; returns where the table could not answer.
std::size_t skipKnown(const PairTable &table, std::string_view gbk, std::size_t i)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(gbk.data());
    const std::size_t size = gbk.size();
    while (i < size) {
        if (i + 8 <= size && isAsciiWord(bytes + i))
            i += 8;
        else if (bytes[i] < 0x80)
            ++i;
        else if (knownPair(table, bytes, i, size))
            i += 2;
        else
            break;
    }
    return i;
}

// Where ICU's turn that starts at `start` may end: the next point of the walk after a byte below 0x40
// (no GBK trail byte is that low, so whatever the converter made of it, its state is clean there), the
// next four-byte sequence, or the end.
std::size_t unknownEnd(std::string_view gbk, std::size_t start)
{
    std::size_t i = start;
    while (i < gbk.size()) {
        if (i > start && static_cast<unsigned char>(gbk[i - 1]) < kFirstTrail)
            return i;
        const auto c = static_cast<unsigned char>(gbk[i]);
        if (c < 0x80 || c == 0x80 || c == 0xFF)
            ++i;
        else if (isFourByteAt(gbk, i))
            return i;
        else
            i += 2;
    }
    return gbk.size();
}

// How often U+FFFD occurs in `text` from `from` on.
std::size_t replacementsFrom(const std::string &text, std::size_t from)
{
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::size_t count = 0;
    for (std::size_t at = text.find(kReplacement, from); at != std::string::npos;
         at = text.find(kReplacement, at + kReplacement.size()))
        ++count;
    return count;
}

// Runs between four-byte sequences go through the GBK converter, each sequence through the GB18030 one.
// Within a run, what the pair table knows is copied, the rest is left to the converter a stretch at a
// time, each stretch starting and ending where the converter's state is clean. Without `out` the walk
// only checks, strictly, that everything decodes. Only the converters replace bytes (the table holds
// characters alone), so `replaced` counts the U+FFFD of their stretches.
bool decode(std::string_view gbk, std::string *out, std::size_t *replaced = nullptr)
{
    const PairTable &table = pairTable();
    if (!table.ready)
        return false;
    const bool strict = out == nullptr;
    std::string checked; // what the converters make of the unknown stretches while only checking
    std::string &sink = out ? *out : checked;
    Converter gbk936;
    Converter gb18030;
    auto decodeWith = [&](Converter &converter, const char *name, std::string_view bytes) {
        if (!converter)
            converter = openConverter(name);
        checked.clear();
        const std::size_t start = sink.size();
        const bool decoded = converter && decodeRun(converter.get(), bytes, sink, strict);
        if (replaced)
            *replaced += replacementsFrom(sink, start);
        return decoded;
    };
    if (out) {
        const std::size_t needed = out->size() + gbk.size() + gbk.size() / 2;
        if (out->capacity() < needed)
            out->reserve(std::max(needed, 2 * out->capacity()));
    }
    std::size_t i = 0;
    while (i < gbk.size()) {
        i = out ? decodeKnown(table, gbk, i, *out) : skipKnown(table, gbk, i);
        if (i == gbk.size())
            break;
        if (isFourByteAt(gbk, i)) {
            if (!decodeWith(gb18030, kGb18030Name, gbk.substr(i, 4)))
                return false;
            i += 4;
            continue;
        }
        const std::size_t end = unknownEnd(gbk, i);
        if (!decodeWith(gbk936, kGbkName, gbk.substr(i, end - i)))
            return false;
        i = end;
    }
    return true;
}

// Writes a character GBK lacks in GB18030's four-byte form.
void writeGb18030(const void *context, UConverterFromUnicodeArgs *args, const UChar *codeUnits, int32_t length, UChar32,
                  UConverterCallbackReason reason, UErrorCode *error)
{
    if (reason > UCNV_IRREGULAR)
        return;
    auto *gb18030 = static_cast<UConverter *>(const_cast<void *>(context));
    char bytes[8];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(gb18030);
    const int32_t written = ucnv_fromUChars(gb18030, bytes, sizeof bytes, codeUnits, length, &status);
    *error = U_ZERO_ERROR;
    if (U_SUCCESS(status) && written > 0 && reason == UCNV_UNASSIGNED)
        ucnv_cbFromUWriteBytes(args, bytes, written, 0, error);
    else
        ucnv_cbFromUWriteBytes(args, "?", 1, 0, error);
}

} // namespace

std::string gbkToUtf8(std::string_view gbk)
{
    std::string out;
    decode(gbk, &out);
    return out;
}

std::size_t appendGbkAsUtf8(std::string_view gbk, std::string &out)
{
    std::size_t replaced = 0;
    decode(gbk, &out, &replaced);
    return replaced;
}

bool isValidGbk(std::string_view gbk)
{
    return decode(gbk, nullptr);
}

std::string utf8ToGbk(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    std::u16string units(utf8.size() + 1, u'\0');
    int32_t unitCount = 0;
    u_strFromUTF8WithSub(reinterpret_cast<UChar *>(units.data()), static_cast<int32_t>(units.size()), &unitCount,
                         utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        return {};
    Converter gbk936 = openConverter(kGbkName);
    Converter gb18030 = openConverter(kGb18030Name);
    if (!gbk936 || !gb18030)
        return {};
    ucnv_setFromUCallBack(gbk936.get(), writeGb18030, gb18030.get(), nullptr, nullptr, &status);
    std::string out(static_cast<std::size_t>(unitCount) * 4 + 8, '\0');
    const int32_t length = ucnv_fromUChars(gbk936.get(), out.data(), static_cast<int32_t>(out.size()),
                                           reinterpret_cast<const UChar *>(units.data()), unitCount, &status);
    if (U_FAILURE(status))
        return {};
    out.resize(static_cast<std::size_t>(length));
    return out;
}

} // namespace kelvane
