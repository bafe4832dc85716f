#include "store/server/ServerAddress.h"

#include "store/disk/FileIo.h"
#include "store/disk/Platform.h"

#include <libpq-fe.h>

#include <algorithm>
#include <fstream>

namespace kelvane {

namespace {

bool isBareName(const std::string &text)
{
    return !text.empty() && text.find('=') == std::string::npos && !text.starts_with("postgresql://") &&
           !text.starts_with("postgres://");
}

std::string environment(const char *name)
{
    return platform::environmentText(name);
}

std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The settings of one service in a service file (libpq's INI format), appended to `into`; true when the
// file holds the service.
bool readService(const std::string &file, const std::string &service,
                 std::vector<std::pair<std::string, std::string>> &into)
{
    std::ifstream in(file);
    std::string line;
    bool inside = false, found = false;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            inside = line.substr(1, line.size() - 2) == service;
            found = found || inside;
            continue;
        }
        const auto equals = line.find('=');
        if (inside && equals != std::string::npos)
            into.emplace_back(trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)));
    }
    return found;
}

// The service's settings as libpq finds them: the user's service file first, then the system's.
std::vector<std::pair<std::string, std::string>> serviceSettings(const std::string &service)
{
    std::vector<std::pair<std::string, std::string>> settings;
    if (service.empty())
        return settings;
    std::string userFile = environment("PGSERVICEFILE");
    if (userFile.empty())
        userFile = FileIo::pathToUtf8(platform::libpqServiceFile());
    if (!userFile.empty() && readService(userFile, service, settings))
        return settings;
    std::string systemFolder = environment("PGSYSCONFDIR");
    if (systemFolder.empty())
        systemFolder = "/etc/postgresql-common";
    readService(systemFolder + "/pg_service.conf", service, settings);
    return settings;
}

// True for an IPv4 address of 127.0.0.0/8 written as four decimal numbers ("127.0.0.1").
bool isLoopbackNumbers(const std::string &host)
{
    int parts = 0;
    std::size_t start = 0;
    while (start <= host.size()) {
        const std::size_t dot = std::min(host.find('.', start), host.size());
        const std::string part = host.substr(start, dot - start);
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(part) > 255 || (parts == 0 && part != "127"))
            return false;
        ++parts;
        start = dot + 1;
    }
    return parts == 4;
}

// A Unix socket, or this machine's loopback: the name "localhost", or 127.0.0.0/8 or ::1 written as numbers.
// A name that merely starts like one ("127.example.com") is looked up as any other host's.
bool isLocalHost(const std::string &host)
{
    if (host.empty() || host.front() == '/' || host.front() == '@')
        return true;
    std::string lower = host;
    for (char &c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "localhost" || host == "::1" || isLoopbackNumbers(host);
}

std::vector<std::string> split(const std::string &list)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        parts.push_back(trimmed(list.substr(start, comma - start)));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

// A value as a connection string writes it: quoted when it holds a space, a quote or a backslash.
std::string quotedValue(const std::string &value)
{
    if (!value.empty() && value.find_first_of(" '\\") == std::string::npos)
        return value;
    std::string quoted = "'";
    for (const char c : value) {
        if (c == '\'' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

} // namespace

ServerAddress::ServerAddress(std::string text) : text_(trimmed(text))
{
    if (isBareName(text_))
        text_ = "service=" + text_;
    char *message = nullptr;
    PQconninfoOption *options = PQconninfoParse(text_.c_str(), &message);
    if (!options) {
        error_ = message ? trimmed(message) : "无法识别的连接字符串";
        PQfreemem(message);
        return;
    }
    for (PQconninfoOption *option = options; option->keyword; ++option) {
        if (option->val && *option->val)
            settings_.emplace_back(option->keyword, option->val);
    }
    PQconninfoFree(options);
    valid_ = true;
    std::string service = setting("service");
    if (service.empty())
        service = environment("PGSERVICE");
    service_ = serviceSettings(service);
}

std::string ServerAddress::setting(const std::string &keyword) const
{
    for (const auto &[key, value] : settings_) {
        if (key == keyword)
            return value;
    }
    return {};
}

std::string ServerAddress::password() const
{
    return setting("password");
}

std::string ServerAddress::shown() const
{
    if (!valid_)
        return "（无法识别的连接字符串）";
    std::string text;
    for (const auto &[key, value] : settings_) {
        if (!text.empty())
            text += ' ';
        text += key + "=" + (key == "password" ? std::string("********") : quotedValue(value));
    }
    return text;
}

bool ServerAddress::reachesOtherMachine() const
{
    // Each source in libpq's order: the text, then the service, then the environment.
    auto effective = [&](const std::string &keyword, const char *variable) {
        std::string value = setting(keyword);
        for (auto it = service_.begin(); value.empty() && it != service_.end(); ++it) {
            if (it->first == keyword)
                value = it->second;
        }
        return value.empty() ? environment(variable) : value;
    };
    // A numeric address given beside a host name is where the connection goes.
    const std::string hostaddr = effective("hostaddr", "PGHOSTADDR");
    for (const std::string &host : split(hostaddr.empty() ? effective("host", "PGHOST") : hostaddr)) {
        if (!isLocalHost(host))
            return true;
    }
    return false;
}

std::vector<std::pair<std::string, std::string>> ServerAddress::connectOptions() const
{
    std::vector<std::pair<std::string, std::string>> options = {
        {"fallback_application_name", "kelvane"},
        {"client_encoding", "UTF8"},
        {"connect_timeout", "10"},
    };
    bool sslChosen = !setting("sslmode").empty() || !environment("PGSSLMODE").empty();
    for (const auto &[key, value] : service_)
        sslChosen = sslChosen || key == "sslmode";
    if (!sslChosen && reachesOtherMachine())
        options.emplace_back("sslmode", "verify-full");
    // The user's own settings last, so that they win over the defaults above.
    options.insert(options.end(), settings_.begin(), settings_.end());
    return options;
}

} // namespace kelvane
