#include "stats/KeywordFiles.h"

#include "state/AppPaths.h"
#include "state/Host.h"
#include "store/disk/FileIo.h"
#include "text/GbkCodec.h"
#include "text/TextFileDecoding.h"
#include "text/TextTrim.h"

namespace kelvane {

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

KeywordFileText readKeywordFile(const std::filesystem::path &file)
{
    const FileIo::FileBytes bytes = FileIo::readFile(file, kMaxKeywordFileBytes);
    switch (bytes.fault) {
    case ReadFault::None:
        break;
    case ReadFault::NotAFile:
        return {KeywordFileText::State::NotAFile, {}};
    case ReadFault::TooLarge:
        return {KeywordFileText::State::TooLarge, {}};
    case ReadFault::Missing:
    case ReadFault::Unreadable:
        return {};
    }
    auto text = decodeTextFile(bytes.bytes);
    if (!text)
        return {KeywordFileText::State::UnknownEncoding, {}};
    return {KeywordFileText::State::Read, std::move(*text)};
}

std::string keywordFileFault(KeywordFileText::State state)
{
    switch (state) {
    case KeywordFileText::State::NotAFile:
        return FileIo::readFaultText(ReadFault::NotAFile, kMaxKeywordFileBytes);
    case KeywordFileText::State::TooLarge:
        return FileIo::readFaultText(ReadFault::TooLarge, kMaxKeywordFileBytes);
    case KeywordFileText::State::Read:
    case KeywordFileText::State::Missing:
    case KeywordFileText::State::UnknownEncoding:
        break;
    }
    return {};
}

bool writeKeywordFile(const std::filesystem::path &file, std::string_view text)
{
    return FileIo::writeAll(file, utf8ToGbk(text));
}

} // namespace kelvane
