#include "import/ImportFile.h"

#include "store/AppPaths.h"
#include "store/FileIo.h"
#include "store/GbkCodec.h"
#include "store/Host.h"
#include "store/IniFile.h"

#include <system_error>

namespace kelvane {

namespace {

constexpr std::size_t kDecodeSlice = 1 << 20;

// Bytes below '0' are never part of a GBK or GB18030 character (trail bytes start at 0x30 for the
// four-byte form and at 0x40 otherwise), so a slice may end right after one.
bool endsCharacter(char byte)
{
    return static_cast<unsigned char>(byte) < 0x30;
}

std::size_t sliceEnd(std::string_view text, std::size_t start)
{
    if (text.size() - start <= kDecodeSlice)
        return text.size();
    for (std::size_t i = start + kDecodeSlice; i < text.size(); ++i) {
        if (endsCharacter(text[i]))
            return i + 1;
    }
    return text.size();
}

} // namespace

std::filesystem::path rememberedFolder(const AppPaths &paths)
{
    const std::string value = IniFile::read(paths.settingsFile(), kSettingsSection, kLastImportKey);
    if (value.empty())
        return {};
    const std::filesystem::path remembered = FileIo::pathFromUtf8(value);
    std::error_code error;
    if (std::filesystem::is_directory(remembered, error))
        return remembered;
    return remembered.parent_path();
}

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
    IniFile::write(paths.settingsFile(), kSettingsSection, kLastImportKey, FileIo::pathToUtf8(*chosen));
    return chosen;
}

std::optional<std::string> ReadImportText(const std::filesystem::path &path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return std::nullopt;
    return FileIo::readAll(path);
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
