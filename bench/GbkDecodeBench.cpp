// Times gbkToUtf8 and isValidGbk on a GBK file against decoding with ICU's converters alone (the way
// the codec worked before its lookup table), in one run, and checks that both give the same result.
//
//   GbkDecodeBench FILE [--runs N]   (N alternating runs of each, the best time kept; default 5)
//
// FILE is e.g. an order report from `kelvane-gen orders --rows 100000 FILE`.
#include "store/FileIo.h"
#include "store/GbkCodec.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace kelvane;

namespace {

// The decoding with ICU alone: runs between GB18030 four-byte sequences through windows-936-2000,
// each sequence through gb18030.
namespace icuOnly {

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

bool isFourByteAt(std::string_view bytes, std::size_t i)
{
    if (i + 3 >= bytes.size())
        return false;
    auto lead = [&](std::size_t k) { return bytes[k] >= '\x81' && bytes[k] <= '\xFE'; };
    auto digit = [&](std::size_t k) { return bytes[k] >= '0' && bytes[k] <= '9'; };
    return lead(i) && digit(i + 1) && lead(i + 2) && digit(i + 3);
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
    int32_t carried = 0;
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

bool decode(std::string_view gbk, std::string &out, bool strict)
{
    Converter gbk936 = openConverter("windows-936-2000");
    Converter gb18030 = openConverter("gb18030");
    if (!gbk936 || !gb18030)
        return false;
    out.reserve(gbk.size() + gbk.size() / 2);
    std::size_t runStart = 0;
    std::size_t i = 0;
    while (i < gbk.size()) {
        const auto c = static_cast<unsigned char>(gbk[i]);
        if (c <= 0x80 || c == 0xFF) {
            ++i;
        } else if (isFourByteAt(gbk, i)) {
            if (!decodeRun(gbk936.get(), gbk.substr(runStart, i - runStart), out, strict) ||
                !decodeRun(gb18030.get(), gbk.substr(i, 4), out, strict))
                return false;
            i += 4;
            runStart = i;
        } else {
            i += 2;
        }
    }
    return decodeRun(gbk936.get(), gbk.substr(runStart), out, strict);
}

} // namespace icuOnly

template <typename Work> double seconds(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Best times of two pieces of work, run alternately.
struct Timing {
    double icuOnly = 1e9;
    double codec = 1e9;
};

template <typename IcuWork, typename CodecWork> Timing measure(int runs, IcuWork icuWork, CodecWork codecWork)
{
    Timing timing;
    for (int run = 0; run < runs; ++run) {
        timing.icuOnly = std::min(timing.icuOnly, seconds(icuWork));
        timing.codec = std::min(timing.codec, seconds(codecWork));
    }
    return timing;
}

void print(const char *name, const Timing &timing, double megabytes)
{
    std::printf("%-22s ICU alone %7.1f ms (%5.0f MB/s)   codec %7.1f ms (%5.0f MB/s)   %5.2fx faster\n", name,
                timing.icuOnly * 1000, megabytes / timing.icuOnly, timing.codec * 1000, megabytes / timing.codec,
                timing.icuOnly / timing.codec);
}

// The import's slices: about 1 MB each, ended after a byte that no character continues past.
std::vector<std::string_view> slices(std::string_view gbk)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start < gbk.size()) {
        std::size_t end = std::min(gbk.size(), start + (1u << 20));
        while (end < gbk.size() && static_cast<unsigned char>(gbk[end - 1]) >= 0x30)
            ++end;
        pieces.push_back(gbk.substr(start, end - start));
        start = end;
    }
    return pieces;
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 5;
    if (argc == 4 && std::strcmp(argv[2], "--runs") == 0)
        runs = std::max(1, std::atoi(argv[3]));
    else if (argc != 2) {
        std::fprintf(stderr, "usage: GbkDecodeBench FILE [--runs N]\n");
        return 2;
    }
    const auto gbk = FileIo::readAll(FileIo::pathFromUtf8(argv[1]));
    if (!gbk) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    gbkToUtf8("warm-up"); // builds the lookup table outside the timings

    std::string expected;
    std::string actual;
    bool expectedValid = false;
    bool actualValid = false;
    const Timing whole = measure(
        runs,
        [&] {
            expected.clear();
            expected.shrink_to_fit();
            icuOnly::decode(*gbk, expected, false);
        },
        [&] { actual = gbkToUtf8(*gbk); });
    const Timing checking = measure(
        runs,
        [&] {
            std::string ignored;
            expectedValid = icuOnly::decode(*gbk, ignored, true);
        },
        [&] { actualValid = isValidGbk(*gbk); });

    // Slice by slice into a buffer used again, as an import's pieces are: no fresh memory to fault in.
    const std::vector<std::string_view> pieces = slices(*gbk);
    std::size_t sliceBytes = 0;
    const Timing sliced = measure(
        runs,
        [&] {
            std::string piece;
            for (const std::string_view slice : pieces) {
                piece.clear();
                icuOnly::decode(slice, piece, false);
            }
        },
        [&] {
            sliceBytes = 0;
            for (const std::string_view slice : pieces)
                sliceBytes += gbkToUtf8(slice).size();
        });

    // What writing the output alone costs when its memory is new to the process (page faults).
    double firstTouch = 1e9;
    volatile char seen = 0;
    for (int run = 0; run < runs; ++run) {
        firstTouch = std::min(firstTouch, seconds([&] {
                                  const std::string fresh(actual.size(), 'x');
                                  seen = fresh[fresh.size() / 2];
                              }));
    }

    const double megabytes = static_cast<double>(gbk->size()) / 1e6;
    std::printf("%s: %.1f MB to %.1f MB of UTF-8, best of %d runs\n", argv[1], megabytes,
                static_cast<double>(actual.size()) / 1e6, runs);
    print("gbkToUtf8, whole file", whole, megabytes);
    print("gbkToUtf8, 1 MB slices", sliced, megabytes);
    print("isValidGbk", checking, megabytes);
    std::printf("zero-filling a new string of the output's size: %.1f ms\n", firstTouch * 1000);
    if (expected != actual || expectedValid != actualValid || sliceBytes != actual.size()) {
        std::printf("DIFFERENT results from ICU alone\n");
        return 1;
    }
    std::printf("same output and validity as ICU alone\n");
    return 0;
}
