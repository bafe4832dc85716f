#include "store/server/ServerConnection.h"

#include "store/server/ServerAddress.h"
#include "store/server/ServerFault.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace kelvane {

namespace {

// The channel the tables' triggers notify on every committed change (see ServerSchema).
constexpr const char *kChangedChannel = "kelvane_changed";

// Statements of one session kept prepared; beyond this many (searches with long value lists are each a
// statement of their own) they are all given back and prepared again when used.
constexpr std::size_t kPreparedKept = 1000;

// libpq's message without the blanks that end it and the tabs that indent its hint lines.
std::string trimmedMessage(const char *message)
{
    std::string text;
    for (const char *c = message ? message : ""; *c; ++c) {
        if (*c != '\t')
            text += *c;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

void ServerResultDeleter::operator()(const pg_result *result) const
{
    PQclear(const_cast<pg_result *>(result));
}

std::unique_ptr<ServerConnection> ServerConnection::connect(const std::string &conninfo, std::string &error)
{
    const ServerAddress address(conninfo);
    if (!address.valid()) {
        error = address.error();
        return nullptr;
    }
    const auto options = address.connectOptions();
    std::vector<const char *> keywords, values;
    for (const auto &[keyword, value] : options) {
        keywords.push_back(keyword.c_str());
        values.push_back(value.c_str());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    pg_conn *conn = PQconnectdbParams(keywords.data(), values.data(), 0);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        error = trimmedMessage(conn ? PQerrorMessage(conn) : "out of memory");
        PQfinish(conn);
        return nullptr;
    }
    std::unique_ptr<ServerConnection> connection(new ServerConnection(conn));
    if (!connection->setUpSession()) {
        error = connection->lastError();
        return nullptr;
    }
    return connection;
}

ServerConnection::ServerConnection(pg_conn *conn) : conn_(conn)
{
    // The server's notices ("already exists, skipping") are for a person at a console, not for sellers.
    PQsetNoticeProcessor(
        conn_, [](void *, const char *) {}, nullptr);
}

ServerConnection::~ServerConnection()
{
    PQfinish(conn_);
}

bool ServerConnection::setUpSession()
{
    // Texts travel as UTF-8, as the program keeps them; the database itself must hold UTF-8 too, else a
    // character it cannot represent would fail a write that the file takes.
    const char *encoding = PQparameterStatus(conn_, "server_encoding");
    if (!encoding || std::string(encoding) != "UTF8") {
        failed("数据库服务器上的数据库不是 UTF8 编码（现在是 " + std::string(encoding ? encoding : "?") +
                   "），请用 ENCODING 'UTF8' 建立数据库。",
               "");
        fault_ = DatabaseFault::Other;
        return false;
    }
    // Amounts come back with all their digits; a lock another session holds is waited for a while, as
    // the file waits for another program, and then reported as busy.
    if (!run("SET extra_float_digits = 1; SET lock_timeout = '2s'; LISTEN " + std::string(kChangedChannel)))
        return false;
    clearFault();
    return true;
}

bool ServerConnection::connected() const
{
    return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

bool ServerConnection::stillConnected()
{
    if (!connected())
        return false;
    // A server that ends a session says why and then closes it: the first read takes the message, the
    // second finds the end.
    for (int read = 0; read < 2 && connected(); ++read) {
        PQconsumeInput(conn_);
        countNotifications();
    }
    return connected();
}

bool ServerConnection::reconnect()
{
    prepared_.clear();
    ++epoch_;
    ++session_;
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) {
        failed(trimmedMessage(PQerrorMessage(conn_)), "");
        return false;
    }
    return setUpSession();
}

bool ServerConnection::inTransaction() const
{
    const auto status = PQtransactionStatus(conn_);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

bool ServerConnection::transactionFailed() const
{
    return PQtransactionStatus(conn_) == PQTRANS_INERROR;
}

void ServerConnection::clearFault()
{
    error_.clear();
    fault_ = DatabaseFault::None;
}

void ServerConnection::failed(const std::string &message, const std::string &state)
{
    error_ = message;
    // A statement that failed because the connection went has no SQLSTATE of the server.
    fault_ = connected() || !state.empty() ? faultOfServerState(state.empty() ? "XX000" : state)
                                           : DatabaseFault::ConnectionLost;
}

void ServerConnection::recallTransactionFault()
{
    if (transactionFault_ == DatabaseFault::None)
        return;
    error_ = transactionError_;
    fault_ = transactionFault_;
}

bool ServerConnection::takeResult(pg_result *result)
{
    const bool taken = readResult(result);
    // The first failure inside a transaction gives it up; the statements after it fail for that alone.
    if (!transactionFailed()) {
        transactionError_.clear();
        transactionFault_ = DatabaseFault::None;
    } else if (!taken && transactionFault_ == DatabaseFault::None) {
        transactionError_ = error_;
        transactionFault_ = fault_;
    }
    return taken;
}

bool ServerConnection::readResult(pg_result *result)
{
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY) {
        // As SQLite counts: the rows of the last INSERT, UPDATE or DELETE, not of a query.
        const std::string_view command = PQcmdStatus(result);
        if (command.starts_with("INSERT") || command.starts_with("UPDATE") || command.starts_with("DELETE")) {
            changes_ = std::strtoll(PQcmdTuples(result), nullptr, 10);
            totalChanges_ += changes_;
        }
        clearFault();
        return true;
    }
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char *message = result ? PQresultErrorMessage(result) : PQerrorMessage(conn_);
    failed(trimmedMessage(message && *message ? message : PQerrorMessage(conn_)), state ? state : "");
    return false;
}

PreparedStatement ServerConnection::prepare(const std::string &sql, int parameters)
{
    if (const auto found = prepared_.find(sql); found != prepared_.end())
        return found->second;
    if (prepared_.size() >= kPreparedKept) {
        if (!run("DEALLOCATE ALL"))
            return {};
        prepared_.clear();
        ++epoch_;
    }
    std::string name = "k";
    name += std::to_string(++nextName_);
    ServerResult result(PQprepare(conn_, name.c_str(), sql.c_str(), parameters, nullptr));
    if (!takeResult(result.get()))
        return {};
    ServerResult description(PQdescribePrepared(conn_, name.c_str()));
    if (!takeResult(description.get()))
        return {};
    PreparedStatement prepared{name, std::shared_ptr<const pg_result>(description.release(), ServerResultDeleter())};
    prepared_.emplace(sql, prepared);
    return prepared;
}

ServerResult ServerConnection::runPrepared(const std::string &name, const ServerValues &values)
{
    std::vector<const char *> pointers(values.texts.size());
    for (std::size_t i = 0; i < values.texts.size(); ++i)
        pointers[i] = values.null[i] ? nullptr : values.texts[i].c_str();
    ServerResult result(
        PQexecPrepared(conn_, name.c_str(), static_cast<int>(pointers.size()), pointers.data(), nullptr, nullptr, 0));
    if (!takeResult(result.get()))
        return nullptr;
    return result;
}

ServerResult ServerConnection::run(const std::string &sql)
{
    // The simple protocol gives the result of the last statement; an earlier one that fails stops it.
    ServerResult result(PQexec(conn_, sql.c_str()));
    if (!takeResult(result.get()))
        return nullptr;
    return result;
}

bool ServerConnection::copyIn(const std::string &copySql,
                              const std::function<bool(std::string &rows, bool &failed)> &next)
{
    ServerResult start(PQexec(conn_, copySql.c_str()));
    if (!start || PQresultStatus(start.get()) != PGRES_COPY_IN) {
        if (takeResult(start.get()))
            failed("not a COPY FROM STDIN: " + copySql, "XX000");
        return false;
    }
    std::string rows;
    bool sent = true, abandoned = false;
    while (sent) {
        rows.clear();
        const bool more = next(rows, abandoned);
        if (abandoned)
            break;
        if (!rows.empty())
            sent = PQputCopyData(conn_, rows.data(), static_cast<int>(rows.size())) == 1;
        if (!more)
            break;
    }
    const bool ended = PQputCopyEnd(conn_, sent && !abandoned ? nullptr : "the program stopped the copy") == 1;
    bool ok = true;
    while (pg_result *raw = PQgetResult(conn_)) {
        ServerResult result(raw);
        ok = takeResult(result.get()) && ok;
    }
    if ((!sent || !ended) && ok)
        failed(trimmedMessage(PQerrorMessage(conn_)), "");
    return sent && ended && ok && !abandoned;
}

std::int64_t ServerConnection::othersCommits()
{
    if (connected())
        PQconsumeInput(conn_);
    countNotifications();
    return othersCommits_;
}

void ServerConnection::countNotifications()
{
    const int own = PQbackendPID(conn_);
    while (PGnotify *notification = PQnotifies(conn_)) {
        if (notification->be_pid != own)
            ++othersCommits_;
        PQfreemem(notification);
    }
}

} // namespace kelvane
