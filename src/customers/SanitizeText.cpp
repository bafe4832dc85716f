#include "customers/SanitizeText.h"

namespace kelvane {

std::string SanitizeText(std::string_view text)
{
    // The four characters are ASCII, and in UTF-8 an ASCII byte never occurs inside another
    // character, so a byte-wise pass cannot split a character.
    std::string result;
    result.reserve(text.size() + text.size() / 4);
    for (const char c : text) {
        switch (c) {
        case '\'':
            result += "’";
            break;
        case '"':
            break;
        case ',':
            result += "，";
            break;
        case '=':
            result += "〓";
            break;
        default:
            result += c;
        }
    }
    return result;
}

} // namespace kelvane
