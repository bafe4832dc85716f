/*
 * Fills a LinkSettings from an INI file, driven by a table that pairs each key with the member it
 * fills. The built-in defaults are assembled first; a key that reads as empty takes its default,
 * which is also written back under that key.
 */
#include "customers/LinkSettings.h"

#include "state/AppPaths.h"
#include "store/disk/IniFile.h"

#include <array>

namespace kelvane {

namespace {

constexpr const char *kSection = "链接";

struct SettingKey {
    const char *key;
    std::string LinkSettings::*field;
};

// A new setting needs a row here, a field in the struct and a value in defaultLinkSettings. The
// array size must match the rows: a larger one would leave entries with a null key and a null
// member pointer.
constexpr std::array<SettingKey, 7> kKeys = {{
    {"ChatLinkBase", &LinkSettings::chatLinkBase},
    {"OrderPageBase", &LinkSettings::orderPageBase},
    {"ProductHomePage", &LinkSettings::productHomePage},
    {"ProductHelpPage", &LinkSettings::productHelpPage},
    {"ProductHelpArticle", &LinkSettings::productHelpArticle},
    {"SupportChatLink", &LinkSettings::supportChatLink},
    {"SupportGroupLink", &LinkSettings::supportGroupLink},
}};

} // namespace

LinkSettings defaultLinkSettings()
{
    LinkSettings links;
    links.chatLinkBase = "http://amos.alicdn.com";
    links.orderPageBase = "https://trade.taobao.com";
    links.productHomePage = "https://kelvane.example/";
    links.productHelpPage = "https://kelvane.example/help/";
    links.productHelpArticle = "https://kelvane.example/help/reports.html";
    links.supportChatLink = "https://kelvane.example/support/chat.html";
    links.supportGroupLink = "https://kelvane.example/support/group.html";
    return links;
}

std::filesystem::path linkSettingsFile(const AppPaths &paths)
{
    return paths.programFolder / "links.ini";
}

LinkSettings loadLinkSettings(const std::filesystem::path &file)
{
    const LinkSettings defaults = defaultLinkSettings();
    LinkSettings links;
    for (const SettingKey &setting : kKeys) {
        std::string value = IniFile::read(file, kSection, setting.key);
        // A link cannot be switched off by clearing it: "ChatLinkBase=" gets the default back on
        // the next load.
        if (value.empty()) {
            value = defaults.*setting.field;
            // Best effort: a read-only program folder still runs with the defaults.
            IniFile::write(file, kSection, setting.key, value);
        }
        links.*setting.field = value;
    }
    return links;
}

} // namespace kelvane
