// What every import shares before it stores anything: the file dialog with the remembered folder,
// reading the file, recognising its kind and turning its GBK text into UTF-8.
#pragma once

#include "import/ImportKind.h"
#include "store/disk/FileIo.h"
#include "text/UnicodeText.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

struct AppPaths;
class Host;

// Shows the kind's open dialog in the remembered folder. A chosen file is remembered (its full path)
// before it is returned; nothing is returned, and nothing remembered, when the user cancels.
std::optional<std::filesystem::path> ChooseImportFile(const AppPaths &paths, Host &host, ImportKind kind);

// The whole file as it is stored (GBK, not converted), or why it was not read: it is no regular file, or
// larger than the kind's maxFileBytes.
FileIo::FileBytes ReadImportText(const std::filesystem::path &path, ImportKind kind);

// What an import says of a file it could not read: "文件读取失败，…", "所选的不是普通文件（…），无法导入！" or
// "文件超过了 2 GB，不像是订单报表，无法导入！".
std::string unreadFileMessage(ImportKind kind, ReadFault fault);

// True when the kind has no marker or its marker's GBK bytes occur anywhere in the text.
bool HasMarker(std::string_view gbkText, ImportKind kind);

// What an import reads: the file's text in UTF-8, whether the kind's marker occurs in it, the encoding it
// was read in (None: GBK), and how many of its characters were not valid in it (a damaged file, or one in
// another encoding) and read as U+FFFD. A text read as GBK without the marker also tells whether the file
// seems to be UTF-8 or UTF-16 instead, and whether the marker stands in it in that encoding. When the file
// could not be read, `fault` says why and the rest is empty.
struct ImportText {
    ReadFault fault = ReadFault::None;
    std::string utf8;
    bool hasMarker = false;
    UnicodeEncoding encoding = UnicodeEncoding::None;
    std::size_t replacedCharacters = 0;
    UnicodeEncoding seemsToBe = UnicodeEncoding::None;
    bool markerInThatEncoding = false;
};

// What a text without its kind's marker is told: the kind's message ("请打开订单报表进行导入！"), or, for a file
// saved as UTF-8 or UTF-16 instead of GBK, a message that says so and how to save it as GBK.
std::string wrongFileMessage(ImportKind kind, const ImportText &text);

// "文件中有 3 处文字不是有效的 GBK 编码，导入时换成了“�”。" when the text had such characters (nothing is
// shown otherwise), so that the seller knows to look at the names and addresses it gave.
void tellReplacedCharacters(Host &host, const ImportText &text);

// The text of a file the seller may have saved in any editor (the QQ list): UTF-8 or UTF-16 when
// guessUnicodeEncoding says so, else GBK.
ImportText readAnyTextAsUtf8(const std::filesystem::path &path, ImportKind kind);

// The same as decodeImportText(ReadImportText(path, kind)) and HasMarker(that GBK text, kind), made while
// reading the file a slice at a time, so that the whole GBK text is never held beside its UTF-8 text.
ImportText readImportTextAsUtf8(const std::filesystem::path &path, ImportKind kind,
                                std::size_t sliceBytes = std::size_t{1} << 20);

// The GBK text as UTF-8. It is converted slice by slice, cut where no GBK character can be cut in two,
// so that no second copy of the whole text in UTF-16 is ever made.
std::string decodeImportText(std::string_view gbk);

} // namespace kelvane
