#include "stats/KeywordFiles.h"

#include "state/AppPaths.h"
#include "state/Host.h"
#include "store/FileIo.h"
#include "text/GbkCodec.h"
#include "text/TextTrim.h"

namespace kelvane {

namespace {

// True for text in another encoding than GBK: a byte-order mark, NUL bytes (UTF-16), or UTF-8 with
// non-ASCII characters (Chinese GBK text is practically never valid UTF-8).
bool isOtherEncoding(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") ||
        bytes.find('\0') != std::string_view::npos)
        return true;
    bool multiByte = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        if (length == 0 || i + length > bytes.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        }
        multiByte = multiByte || length > 1;
        i += length;
    }
    return multiByte;
}

} // namespace

const char *const kDefaultProvinceList =
    "河北\r\n山西\r\n辽宁\r\n吉林\r\n黑龙江\r\n江苏\r\n浙江\r\n安徽\r\n福建\r\n江西\r\n山东\r\n河南\r\n湖北\r\n湖南\r\n"
    "广东\r\n海南\r\n四川\r\n贵州\r\n云南\r\n陕西\r\n甘肃\r\n青海\r\n台湾\r\n北京\r\n上海\r\n重庆\r\n天津\r\n广西\r\n"
    "宁夏\r\n西藏\r\n新疆\r\n内蒙古\r\n香港\r\n澳门";

std::optional<std::string> defaultProvinceText(Host &host, std::string_view boxText)
{
    if (!trimView(boxText, kAsciiWhiteSpace).empty() && !host.confirmDestructive(kReplaceKeywordsQuestion))
        return std::nullopt;
    return std::string(kDefaultProvinceList);
}

std::filesystem::path keywordFile(const AppPaths &paths, AnalysisField field)
{
    return paths.dataFolder() / (field == AnalysisField::Address ? "a.qz" : "b.qz");
}

std::string readKeywordFile(const std::filesystem::path &file)
{
    const auto bytes = FileIo::readAll(file);
    if (!bytes || isOtherEncoding(*bytes) || !isValidGbk(*bytes))
        return {};
    return gbkToUtf8(*bytes);
}

bool writeKeywordFile(const std::filesystem::path &file, std::string_view text)
{
    return FileIo::writeAll(file, utf8ToGbk(text));
}

} // namespace kelvane
