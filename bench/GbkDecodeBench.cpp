// Times gbkToUtf8 and isValidGbk on a GBK file against decoding with ICU's converters alone (the way
// the codec worked before its lookup table), in one run, and checks that both give the same result.
//
//   GbkDecodeBench FILE [--runs N]   (N alternating runs of each, the best time kept; default 5)
//
// FILE is e.g. an order report from `kelvane-gen orders --rows 100000 FILE`.
#include "store/disk/FileIo.h"
#include "support/IcuOnlyGbkDecoder.h"
#include "text/GbkCodec.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using namespace kelvane;

namespace {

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
            expected.reserve(gbk->size() + gbk->size() / 2);
            test::IcuOnlyGbkDecoder().decode(*gbk, expected, false);
        },
        [&] { actual = gbkToUtf8(*gbk); });
    const Timing checking = measure(
        runs,
        [&] {
            std::string ignored;
            ignored.reserve(gbk->size() + gbk->size() / 2);
            expectedValid = test::IcuOnlyGbkDecoder().decode(*gbk, ignored, true);
        },
        [&] { actualValid = isValidGbk(*gbk); });

    // Slice by slice into a buffer used again, as an import's pieces are: no fresh memory to fault in.
    const std::vector<std::string_view> pieces = slices(*gbk);
    std::size_t sliceBytes = 0;
    const Timing sliced = measure(
        runs,
        [&] {
            std::string piece;
            test::IcuOnlyGbkDecoder icuOnly;
            for (const std::string_view slice : pieces) {
                piece.clear();
                icuOnly.decode(slice, piece, false);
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
