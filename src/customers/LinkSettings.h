// The web and chat link hosts and the product's own pages, kept in links.ini beside the program
// so that a seller can change them without a new build.
#pragma once

#include <filesystem>
#include <string>

namespace kelvane {

struct AppPaths;

struct LinkSettings {
    std::string chatLinkBase;  // the marketplace's chat-link service, scheme and host
    std::string orderPageBase; // the marketplace's order pages, scheme and host
    std::string productHomePage;
    std::string productHelpPage;
    std::string productHelpArticle; // how to get the report files
    std::string supportChatLink;
    std::string supportGroupLink;
};

LinkSettings defaultLinkSettings();

// program folder + "/links.ini"
std::filesystem::path linkSettingsFile(const AppPaths &paths);

// The settings of the file; a missing file, or a missing or empty key, gives the default, and the
// default is written into the file so that the seller finds every setting there.
LinkSettings loadLinkSettings(const std::filesystem::path &file);

} // namespace kelvane
