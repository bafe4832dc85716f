// GBK decoding as it was done with ICU's converters alone, kept as the measure of GbkCodec's lookup
// table: the tests check that every input decodes to the same bytes and is judged valid or not the same
// way, and the decoding benchmark times the two against each other.
//
// Runs between GB18030 four-byte sequences go through "windows-936-2000", each sequence through "gb18030";
// invalid bytes become ICU's substitutes, or make a strict decode fail.
#pragma once

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kelvane::test {

class IcuOnlyGbkDecoder {
public:
    // False when the converters could not be opened or, when strict, an invalid sequence was met.
    bool decode(std::string_view gbk, std::string &out, bool strict)
    {
        Converters &converters = strict ? stopping_ : lenient_;
        UConverter *gbk936 = converters.gbk936.get();
        UConverter *gb18030 = converters.gb18030.get();
        if (!gbk936 || !gb18030)
            return false;
        std::size_t runStart = 0;
        std::size_t i = 0;
        while (i < gbk.size()) {
            const auto c = static_cast<unsigned char>(gbk[i]);
            if (c <= 0x80 || c == 0xFF) {
                ++i;
            } else if (isFourByteAt(gbk, i)) {
                if (!decodeRun(gbk936, gbk.substr(runStart, i - runStart), out, strict) ||
                    !decodeRun(gb18030, gbk.substr(i, 4), out, strict))
                    return false;
                i += 4;
                runStart = i;
            } else {
                i += 2;
            }
        }
        return decodeRun(gbk936, gbk.substr(runStart), out, strict);
    }

    std::string gbkToUtf8(std::string_view gbk)
    {
        std::string out;
        decode(gbk, out, false);
        return out;
    }

    bool isValidGbk(std::string_view gbk)
    {
        std::string out;
        return decode(gbk, out, true);
    }

private:
    struct ConverterCloser {
        void operator()(UConverter *converter) const { ucnv_close(converter); }
    };
    using Converter = std::unique_ptr<UConverter, ConverterCloser>;

    static Converter openConverter(const char *name)
    {
        UErrorCode status = U_ZERO_ERROR;
        Converter converter(ucnv_open(name, &status));
        if (U_FAILURE(status))
            converter.reset();
        return converter;
    }

    // Each run starts from a reset converter; the strict pair keeps its stop callback, so strict and
    // lenient decoding have a pair each.
    struct Converters {
        Converter gbk936 = openConverter("windows-936-2000");
        Converter gb18030 = openConverter("gb18030");
    };

    static bool isFourByteAt(std::string_view bytes, std::size_t i)
    {
        if (i + 3 >= bytes.size())
            return false;
        auto lead = [&](std::size_t k) { return bytes[k] >= '\x81' && bytes[k] <= '\xFE'; };
        auto digit = [&](std::size_t k) { return bytes[k] >= '0' && bytes[k] <= '9'; };
        return lead(i) && digit(i + 1) && lead(i + 2) && digit(i + 3);
    }

    static void appendUtf16AsUtf8(const UChar *units, int32_t count, std::string &out)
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

    static bool decodeRun(UConverter *converter, std::string_view bytes, std::string &out, bool strict)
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

    Converters lenient_;
    Converters stopping_;
};

} // namespace kelvane::test
