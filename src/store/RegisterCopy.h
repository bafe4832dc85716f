// Copies of the whole register between the file and a server: the database file a backup copies, and
// a local register moved to an empty database on a server.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace kelvane {

class CustomerDatabase;
class Transaction;

// A database file in the template's format that holds the whole register, for a backup to copy.
class RegisterFile {
public:
    // For the file: `dataFile` itself, which no program can write while this lives (it holds a read
    // transaction while the connection is open). For a server: a new file beside `scratch` (a name ending
    // in ".vorn.part", which a later backup clears away if this one was killed), written from one snapshot
    // of the server (REPEATABLE READ), and removed when this goes.
    RegisterFile(CustomerDatabase &db, const std::filesystem::path &dataFile, const std::filesystem::path &scratch);
    ~RegisterFile();
    RegisterFile(const RegisterFile &) = delete;
    RegisterFile &operator=(const RegisterFile &) = delete;

    bool ok() const { return error_.empty(); }
    // Why there is no file, in words for the user.
    const std::string &error() const { return error_; }
    const std::filesystem::path &file() const { return file_; }

private:
    void writeFromServer(CustomerDatabase &db, const std::filesystem::path &scratch);

    std::filesystem::path file_;
    bool written_ = false; // file_ is this object's own
    std::unique_ptr<Transaction> reading_;
    std::string error_;
};

struct ServerCopyResult {
    bool ok = false;
    std::string message; // what happened, in words for the user
    std::int64_t customers = 0;
    std::int64_t orders = 0;
};

// Copies the register `local` (the file) into the database on the server `address`, which must hold no
// customer and no order: one that does is refused. The server's layout is set up first when it is empty.
ServerCopyResult copyRegisterToServer(CustomerDatabase &local, const std::string &address);

} // namespace kelvane
