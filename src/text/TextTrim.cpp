/*
 * Cuts blanks by narrowing a view, first from the front and then from the back, so nothing is
 * copied and the result lives only as long as the caller's text.
 */
#include "text/TextTrim.h"

namespace kelvane {

std::string_view trimView(std::string_view text, std::string_view blanks, IdeographicSpace ideographicSpace)
{
    const bool cutWide = ideographicSpace == IdeographicSpace::Cut;
    // One blank goes per turn, so mixed runs of ASCII and full-width spaces are cut in whatever
    // order they come. Text of blanks alone ends up empty here.
    for (;;) {
        if (!text.empty() && blanks.find(text.front()) != std::string_view::npos)
            text.remove_prefix(1);
        else if (cutWide && text.starts_with(kIdeographicSpace))
            text.remove_prefix(kIdeographicSpace.size());
        else
            break;
    }
    for (;;) {
        if (!text.empty() && blanks.find(text.back()) != std::string_view::npos)
            text.remove_suffix(1);
        else if (cutWide && text.ends_with(kIdeographicSpace))
            text.remove_suffix(kIdeographicSpace.size());
        else
            break;
    }
    return text;
}

} // namespace kelvane
