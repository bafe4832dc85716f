// Where the shared register lives on a PostgreSQL server: a libpq connection string ("host=db.example.com
// dbname=kelvane user=agent1", or a postgresql:// URI) or the name of a service in libpq's service file.
// It decides the options the connection is made with and how the address is shown to the user: with any
// password masked, since a password belongs in libpq's password file and never in a message.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kelvane {

class ServerAddress {
public:
    explicit ServerAddress(std::string text);

    // False when the text is no connection string libpq can read; error() then says why.
    bool valid() const { return valid_; }
    const std::string &error() const { return error_; }

    // The password the text itself gives (empty when none): one that belongs in libpq's password file.
    std::string password() const;

    // The address as the user may see it: its settings with the password, if any, as "********".
    std::string shown() const;

    // The keywords and values to connect with, in order (later ones win): the program's defaults, then
    // the user's text. A host other than this machine is reached over TLS with the server's certificate
    // checked (sslmode=verify-full) unless the text, PGSSLMODE or the service sets sslmode itself.
    std::vector<std::pair<std::string, std::string>> connectOptions() const;

    // True when some host the connection may go to is another machine (not a Unix socket, nor a loopback
    // address written as numbers, nor "localhost").
    bool reachesOtherMachine() const;

private:
    std::string setting(const std::string &keyword) const;

    std::string text_; // as libpq reads it: a bare service name becomes "service=NAME"
    bool valid_ = false;
    std::string error_;
    std::vector<std::pair<std::string, std::string>> settings_; // as given, in libpq's order
    std::vector<std::pair<std::string, std::string>> service_;  // the named service's settings
};

} // namespace kelvane
