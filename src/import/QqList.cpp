#include "import/QqList.h"
#include "text/TextTrim.h"

#include <string_view>

namespace kelvane {

namespace {

constexpr std::string_view kSeparator = "----";

} // namespace

QqList::QqList(std::string text) : text_(std::move(text))
{
    const std::string_view view = text_;
    for (std::size_t start = 0; start < view.size();) {
        std::size_t end = view.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = view.size();
        if (view.substr(start, end - start).find(kSeparator) != std::string_view::npos)
            lines_.emplace_back(start, end);
        const bool crLf = end + 1 < view.size() && view[end] == '\r' && view[end + 1] == '\n';
        start = end + (crLf ? 2 : 1);
    }
}

QqPair QqList::pair(std::size_t index) const
{
    if (index >= lines_.size())
        return {};
    const auto [start, end] = lines_[index];
    const std::string_view line = std::string_view(text_).substr(start, end - start);
    const std::size_t separator = line.find(kSeparator);
    // The separator is surely found, since the constructor kept only lines holding one.
    // "138----55----x" gives phone 138 and QQ 55; "138----" gives an empty QQ.
    std::string_view qq = line.substr(separator + kSeparator.size());
    qq = qq.substr(0, qq.find(kSeparator));
    return {std::string(trimView(line.substr(0, separator), kSpacesAndTabs)),
            std::string(trimView(qq, kSpacesAndTabs))};
}

} // namespace kelvane
