// One session with a PostgreSQL server through libpq: statements prepared once per session, results,
// COPY, the transaction state, and what the last failure means. CustomerDatabase serialises every call.
#pragma once

#include "store/backend/DatabaseFault.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace kelvane {

struct ServerResultDeleter {
    void operator()(const pg_result *result) const;
};
using ServerResult = std::unique_ptr<pg_result, ServerResultDeleter>;

// A statement prepared in a session: the name it runs by and the description of its values and columns.
struct PreparedStatement {
    std::string name;
    std::shared_ptr<const pg_result> description;
};

// Values sent with a statement, as text; a null pointer stands for NULL.
struct ServerValues {
    std::vector<std::string> texts;
    std::vector<bool> null;
};

class ServerConnection {
public:
    // Connects with the libpq connection string (or service name, see ServerAddress); nullptr when that
    // fails, with libpq's reason in `error`.
    static std::unique_ptr<ServerConnection> connect(const std::string &conninfo, std::string &error);
    ~ServerConnection();
    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;

    // The statement as prepared in this session, preparing it at its first use; an empty name when the
    // server refuses the text. `parameters` is how many values it takes.
    PreparedStatement prepare(const std::string &sql, int parameters);
    // Runs a prepared statement; its whole result, or nullptr when it failed (see fault()).
    ServerResult runPrepared(const std::string &name, const ServerValues &values);
    // Runs statements without values; nullptr when one failed.
    ServerResult run(const std::string &sql);
    // Runs the COPY ... FROM STDIN statement `copySql`, sending what `next` writes (rows in COPY's text
    // format, see ServerCopy) until it gives false; a `next` that fails sets `failed` and the copy is
    // abandoned. False when the server refused the rows or the copy was abandoned.
    bool copyIn(const std::string &copySql, const std::function<bool(std::string &rows, bool &failed)> &next);

    // Changes whenever the session's prepared statements are gone (a new session after a lost connection).
    std::uint64_t epoch() const { return epoch_; }
    // Changes whenever reconnect() began a new session: what the old one held (its locks) is gone.
    std::uint64_t session() const { return session_; }
    bool connected() const;
    // Reads what the server sent meanwhile (notifications, or that it ended the session) and tells whether
    // the session is still there: a restarted server is noticed before a statement is sent to it.
    bool stillConnected();
    // After a lost connection: a new session with the same settings. False while the server is away.
    bool reconnect();

    bool inTransaction() const;
    // True when a statement failed inside the open transaction, which the server then refuses to go on with.
    bool transactionFailed() const;

    // Rows the last statement changed.
    std::int64_t changes() const { return changes_; }
    std::int64_t totalChanges() const { return totalChanges_; }

    // The last failure: the server's message and what it means to the user.
    const std::string &lastError() const { return error_; }
    DatabaseFault fault() const { return fault_; }
    // Records a value refused before it was sent (a text holding a NUL character, which the server's texts
    // cannot hold) as the server records a value it refuses: the statement fails for its values alone.
    void refuseValue(const std::string &message) { failed(message, "22021"); }
    // Records a text refused before it was sent (see ServerDialect) as the server records one it cannot read.
    void refuseStatement(const std::string &message) { failed(message, "42601"); }
    void clearFault();
    // Makes the failure of the statement that gave up the open transaction the last failure again: what
    // ended it, rather than the refusals of the statements after it.
    void recallTransactionFault();

    // Other sessions' commits that changed the tables, as their notifications told this connection: counted
    // from the first session on, across new ones (see session()).
    std::int64_t othersCommits();

private:
    explicit ServerConnection(pg_conn *conn);
    bool setUpSession();
    // Records the result of a statement; false when it failed.
    bool takeResult(pg_result *result);
    bool readResult(pg_result *result);
    void failed(const std::string &message, const std::string &state);
    void countNotifications();

    pg_conn *conn_ = nullptr;
    std::map<std::string, PreparedStatement, std::less<>> prepared_;
    std::uint64_t epoch_ = 1;
    std::uint64_t session_ = 1;
    std::uint64_t nextName_ = 0;
    std::int64_t changes_ = 0;
    std::int64_t totalChanges_ = 0;
    std::int64_t othersCommits_ = 0;
    std::string error_;
    DatabaseFault fault_ = DatabaseFault::None;
    // The failure that gave up the open transaction, while it stays given up.
    std::string transactionError_;
    DatabaseFault transactionFault_ = DatabaseFault::None;
};

} // namespace kelvane
