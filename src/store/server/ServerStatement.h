// A prepared statement on the server: the text in the server's words (ServerDialect) prepared in the session,
// values sent as text, the whole result fetched at the first step, and every column read as SQLite reads it:
// a caller cannot tell it from the file's. After a lost connection it is prepared again in the new session.
#pragma once

#include "store/backend/StatementBackend.h"
#include "store/server/ServerConnection.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

class ServerDatabase;

class ServerStatement : public StatementBackend {
public:
    ServerStatement(ServerDatabase &db, std::string_view sql);
    ~ServerStatement() override;
    ServerStatement(const ServerStatement &) = delete;
    ServerStatement &operator=(const ServerStatement &) = delete;

    bool ok() const override { return ok_; }
    // Why the text was refused before it reached the server (ServerDialect); empty otherwise.
    const std::string &refusal() const { return refusal_; }
    int parameterCount() const override { return parameters_; }

    bool bindValues(const SqlParams &values, bool copyTexts) override;
    bool bindRefs(std::span<const SqlRef> values) override;
    StepResult step() override;
    void reset() override;

    int columnCount() const override;
    std::string columnName(int index) const override;
    bool isNull(int index) const override;
    std::string_view textView(int index) const override;
    std::int64_t integer(int index) const override;
    double real(int index) const override;

private:
    // Clears the values (NULL) and the result.
    void clearBindings();
    bool bind(int index, const SqlRef &value);
    template <typename Values> bool bindAll(const Values &values);
    // The statement ready in the connection's present session; false when it cannot be.
    bool ready(ServerConnection *&connection);
    unsigned columnType(int index) const;

    ServerDatabase &db_;
    std::string sql_;
    int parameters_ = 0;
    bool ok_ = false;
    bool answeredHere_ = false;
    std::string refusal_;
    std::string name_;
    std::uint64_t epoch_ = 0;
    std::shared_ptr<const pg_result> description_; // the columns, known from the preparation
    ServerValues values_;
    ServerResult result_;
    int row_ = -1;
    // Each column's text as SQLite gives it, where the server writes it otherwise.
    mutable std::vector<std::string> converted_;
};

} // namespace kelvane
