#include "cli/TerminalText.h"

namespace kelvane {

namespace {

bool isControl(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F;
}

void appendHex(std::string &out, unsigned char byte)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
}

// True when the bytes at `i` are the UTF-8 form of a C1 control character (U+0080 to U+009F).
bool isC1Control(std::string_view text, std::size_t i)
{
    return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
           static_cast<unsigned char>(text[i + 1]) >= 0x80 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

// Escapes text[i] (and the byte after it for a C1 control) onto `out`; gives how many bytes it took.
std::size_t appendEscaped(std::string &out, std::string_view text, std::size_t i)
{
    const auto byte = static_cast<unsigned char>(text[i]);
    switch (byte) {
    case '\t':
        out += "\\t";
        return 1;
    case '\r':
        out += "\\r";
        return 1;
    case '\n':
        out += "\\n";
        return 1;
    case '\\':
        out += "\\\\";
        return 1;
    default:
        break;
    }
    if (isControl(byte)) {
        appendHex(out, byte);
        return 1;
    }
    if (isC1Control(text, i)) {
        appendHex(out, byte);
        appendHex(out, static_cast<unsigned char>(text[i + 1]));
        return 2;
    }
    out += text[i];
    return 1;
}

} // namespace

std::string terminalLine(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        i += appendEscaped(out, text, i);
    return out;
}

std::string terminalMessage(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\r' || text[i] == '\n') {
            const bool crLf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
            out += '\n';
            i += crLf ? 2 : 1;
        } else {
            i += appendEscaped(out, text, i);
        }
    }
    return out;
}

} // namespace kelvane
