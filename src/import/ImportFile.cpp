/*
 * Takes an import from the file dialog to UTF-8 text. One reader goes through the file slice by
 * slice as GBK and looks for the kind's marker on the way; the other loads the whole file and
 * guesses its encoding first. Both answer with an ImportText, whose fault has to be checked before
 * its text is used. Its remaining fields feed the messages about a wrong file or replaced
 * characters, while the size limit, marker and wording come from importKindInfo.
 */
#include "import/ImportFile.h"

#include "import/ImportOutcome.h"
#include "state/AppPaths.h"
#include "state/Host.h"
#include "state/RememberedFolder.h"
#include "store/disk/FileIo.h"
#include "text/GbkCodec.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace kelvane {

namespace {

constexpr std::size_t kDecodeSlice = 1 << 20;
// Enough of the file's beginning to hold its header line in any encoding.
constexpr std::size_t kHeadBytes = 64 << 10;

// Bytes below '0' are never part of a GBK or GB18030 character (trail bytes start at 0x30 for the
// four-byte form and at 0x40 otherwise), so a slice may end right after one.
bool endsCharacter(char byte)
{
    return static_cast<unsigned char>(byte) < 0x30;
}

// Where the text may be cut so that no character is cut in two: after its last byte that ends one.
std::size_t lastCharacterEnd(std::string_view text)
{
    // In "ab," followed by the first byte of a two-byte character, the comma is the last such
    // byte, so the cut is 3 and the half character waits. 0 means there is no place to cut yet.
    for (std::size_t i = text.size(); i > 0; --i) {
        if (endsCharacter(text[i - 1]))
            return i;
    }
    return 0;
}

// Finds the marker's bytes in a text that arrives in pieces, also where it spans two of them.
class MarkerSearch {
public:
    // An empty marker counts as found from the start, which also keeps add() from computing a size
    // of 0 minus 1.
    explicit MarkerSearch(std::string gbkMarker) : marker_(std::move(gbkMarker)), found_(marker_.empty()) {}

    void add(std::string_view piece)
    {
        if (found_)
            return;
        tail_.append(piece);
        found_ = tail_.find(marker_) != std::string::npos;
        // One byte fewer than the marker is enough to complete a match with the next piece, and
        // too few to hold a whole one. The quoted "商品属性" has 10 bytes in GBK, so 9 are kept.
        const std::size_t keep = marker_.size() - 1;
        if (tail_.size() > keep)
            tail_.erase(0, tail_.size() - keep);
    }

    bool found() const { return found_; }

private:
    std::string marker_;
    std::string tail_; // the last bytes seen, one fewer than the marker has
    bool found_;
};

std::size_t sliceEnd(std::string_view text, std::size_t start)
{
    if (text.size() - start <= kDecodeSlice)
        return text.size();
    // The search starts a full slice further on, so a slice is at least 1 MiB plus one byte, and
    // longer until a byte below 0x30 turns up. Without one, the rest of the text is a single
    // slice.
    for (std::size_t i = start + kDecodeSlice; i < text.size(); ++i) {
        if (endsCharacter(text[i]))
            return i + 1;
    }
    return text.size();
}

} // namespace

std::optional<std::filesystem::path> ChooseImportFile(const AppPaths &paths, Host &host, ImportKind kind)
{
    const ImportKindInfo &info = importKindInfo(kind);
    FileDialogRequest request;
    request.title = info.dialogTitle;
    request.filter = info.filter;
    request.defaultExtension = info.defaultExtension;
    request.initialFolder = rememberedFolder(paths);
    auto chosen = host.openFileDialog(request);
    if (!chosen || chosen->empty())
        return std::nullopt;
    rememberFile(paths, *chosen);
    return chosen;
}

FileIo::FileBytes ReadImportText(const std::filesystem::path &path, ImportKind kind)
{
    return FileIo::readFile(path, importKindInfo(kind).maxFileBytes);
}

std::string unreadFileMessage(ImportKind kind, ReadFault fault)
{
    const ImportKindInfo &info = importKindInfo(kind);
    switch (fault) {
    case ReadFault::NotAFile:
        return "所选的" + FileIo::readFaultText(fault, info.maxFileBytes) + "，无法导入！";
    case ReadFault::TooLarge:
        return "文件" + FileIo::readFaultText(fault, info.maxFileBytes) + "，不像是" + info.fileName + "，无法导入！";
    case ReadFault::Missing:
    case ReadFault::Unreadable:
    case ReadFault::None:
        break;
    }
    return kUnreadableFileMessage;
}

ImportText readImportTextAsUtf8(const std::filesystem::path &path, ImportKind kind, std::size_t sliceBytes)
{
    ImportText text;
    InputFile in(path);
    const std::uint64_t maxBytes = importKindInfo(kind).maxFileBytes;
    // A file known to be too large is refused before anything is read or reserved.
    if (in.fault() != ReadFault::None || in.size() > maxBytes) {
        text.fault = in.fault() != ReadFault::None ? in.fault() : ReadFault::TooLarge;
        return text;
    }
    const std::string_view marker = importKindInfo(kind).marker;
    MarkerSearch search(marker.empty() ? std::string() : utf8ToGbk(marker));
    // A two-byte GBK character usually becomes three bytes in UTF-8, so half as much again avoids
    // most regrowth.
    text.utf8.reserve(static_cast<std::size_t>(in.size()) + static_cast<std::size_t>(in.size()) / 2);
    std::string pending; // bytes read but not converted yet: the end of a slice that may cut a character
    std::string head;    // the file's first bytes as they are
    std::vector<char> slice(std::max<std::size_t>(sliceBytes, 1));
    std::uint64_t total = 0;
    for (;;) {
        const std::optional<std::size_t> count = in.read(slice.data(), slice.size());
        // The total is checked again because the file may grow while it is read. A failure returns
        // a new ImportText, so that no half-read text gets out with the fault.
        if (!count || (total += *count) > maxBytes) {
            ImportText unread;
            unread.fault = count ? ReadFault::TooLarge : ReadFault::Unreadable;
            return unread;
        }
        if (*count == 0)
            break;
        const std::string_view read(slice.data(), *count);
        if (head.size() < kHeadBytes)
            head.append(read.substr(0, kHeadBytes - head.size()));
        search.add(read);
        pending.append(read);
        // With no cut the converted part is empty and pending keeps growing until a later slice
        // brings a byte to cut after.
        const std::size_t cut = lastCharacterEnd(pending);
        text.replacedCharacters += appendGbkAsUtf8(std::string_view(pending).substr(0, cut), text.utf8);
        pending.erase(0, cut);
    }
    // Converts what followed the last cut, such as a final line that ends in Chinese text without
    // a line break.
    text.replacedCharacters += appendGbkAsUtf8(pending, text.utf8);
    text.hasMarker = search.found();
    if (!text.hasMarker) {
        // Only the head is examined, since the raw bytes of the rest are gone by now. It may end
        // inside a character, so its replaced count is not added to the text's.
        text.seemsToBe = guessUnicodeEncoding(head);
        std::size_t replaced = 0;
        text.markerInThatEncoding = text.seemsToBe != UnicodeEncoding::None &&
                                    unicodeToUtf8(head, text.seemsToBe, replaced).find(marker) != std::string::npos;
    }
    return text;
}

std::string wrongFileMessage(ImportKind kind, const ImportText &text)
{
    const ImportKindInfo &info = importKindInfo(kind);
    if (text.seemsToBe == UnicodeEncoding::None)
        return info.wrongFileMessage;
    const std::string encoding = unicodeEncodingName(text.seemsToBe);
    // Without the marker the file is probably of another kind, so the encoding is only an added
    // note. With it the file is the right one and just needs saving again as GBK.
    if (!text.markerInThatEncoding)
        return std::string(info.wrongFileMessage) + "\r\n\r\n（所选文件是 " + encoding + " 编码的，不是 GBK 编码。）";
    return std::string("这个") + info.fileName + "是 " + encoding + " 编码的，本软件只能导入 GBK 编码的" +
           info.fileName + "。\r\n\r\n请用 Excel 或 WPS 打开它，另存为“CSV（逗号分隔）”后再导入。";
}

void tellReplacedCharacters(Host &host, const ImportText &text)
{
    if (text.replacedCharacters > 0)
        host.notice("文件中有 " + std::to_string(text.replacedCharacters) + " 处文字不是有效的 " +
                    unicodeEncodingName(text.encoding) + " 编码，导入时换成了“\xEF\xBF\xBD”。");
}

ImportText readAnyTextAsUtf8(const std::filesystem::path &path, ImportKind kind)
{
    const FileIo::FileBytes bytes = ReadImportText(path, kind);
    ImportText text;
    if (bytes.fault != ReadFault::None) {
        text.fault = bytes.fault;
        return text;
    }
    text.encoding = guessUnicodeEncoding(bytes.bytes);
    if (text.encoding == UnicodeEncoding::None) {
        text.utf8.reserve(bytes.bytes.size() + bytes.bytes.size() / 2);
        text.replacedCharacters = appendGbkAsUtf8(bytes.bytes, text.utf8);
    } else {
        // The call fills in the replaced count through its last argument.
        text.utf8 = unicodeToUtf8(bytes.bytes, text.encoding, text.replacedCharacters);
    }
    const std::string_view marker = importKindInfo(kind).marker;
    // The text is UTF-8 here, so the marker is compared unconverted. An empty marker is found at
    // position 0, which makes hasMarker true for the QQ list.
    text.hasMarker = text.utf8.find(marker) != std::string::npos;
    return text;
}

bool HasMarker(std::string_view gbkText, ImportKind kind)
{
    const std::string_view marker = importKindInfo(kind).marker;
    if (marker.empty())
        return true;
    return gbkText.find(utf8ToGbk(marker)) != std::string_view::npos;
}

std::string decodeImportText(std::string_view gbk)
{
    std::string text;
    text.reserve(gbk.size() + gbk.size() / 2);
    for (std::size_t start = 0; start < gbk.size();) {
        const std::size_t end = sliceEnd(gbk, start);
        text += gbkToUtf8(gbk.substr(start, end - start));
        start = end;
    }
    return text;
}

} // namespace kelvane
