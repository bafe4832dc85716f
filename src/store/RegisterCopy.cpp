#include "store/RegisterCopy.h"

#include "store/CustomerDatabase.h"
#include "store/Statement.h"
#include "store/TemplateDatabase.h"
#include "store/disk/FileIo.h"

#include <atomic>
#include <limits>
#include <optional>
#include <random>

namespace kelvane {

namespace {

// The columns of each table in the template's order; the first is the id, the amount is a number.
struct CopiedTable {
    // The count must equal the number of names in the column list, since it sets both the
    // placeholders and the values read per row. The amount is a position counted from 0: in
    // vexa_com, 5 is qqqq.
    const char *table;
    const char *columns;
    int count;
    int amount; // the column of a real number, -1 for none
};

constexpr CopiedTable kTables[] = {
    {"main_vexa", "id, qq, ww, zfb, tel, xm, yn, bs, wx, jsyx", 10, -1},
    {"vexa_com", "id, dm, ddh, dz, cz, qqqq, addtime, spsx, wl, kddh, ww", 11, 5},
};

// Rows read from the server per query: the snapshot is read in pages of ids.
constexpr int kPageRows = 20000;

std::string placeholders(int count)
{
    std::string list;
    for (int i = 0; i < count; ++i)
        list += i == 0 ? "?" : ", ?";
    return list;
}

// One column of the current row as it is to be written elsewhere: the id and the amount as numbers, the
// rest as texts (as SQLite gives any stored value as text), NULL kept.
SqlValue valueOf(const Statement &row, const CopiedTable &table, int column)
{
    // NULL is tested first because the typed reads below would turn it into a number or a text.
    if (row.isNull(column))
        return nullptr;
    if (column == 0)
        return row.integer(column);
    if (column == table.amount)
        return row.real(column);
    return row.text(column);
}

// Appends to the full name, so the file lies in the same folder as `near`: "a.db" becomes
// something like "a.db.123-0.vorn.part". The counter tells apart the names made within one run,
// the random number those of different runs.
std::filesystem::path scratchFile(const std::filesystem::path &near)
{
    static std::atomic<int> counter{0};
    std::random_device random;
    std::filesystem::path file = near;
    std::string suffix = ".";
    suffix += std::to_string(random());
    suffix += "-";
    suffix += std::to_string(counter++);
    file += suffix + ".vorn.part";
    return file;
}

// Copies one table of the server's snapshot into the open file `out`, page by page of ids.
bool copyTableToFile(CustomerDatabase &server, CustomerDatabase &out, const CopiedTable &table)
{
    // Continuing after the last id, rather than with an offset, spares the server from going
    // through the earlier rows again for each page.
    Statement page(server, std::string("SELECT ") + table.columns + " FROM " + table.table +
                               " WHERE id > ? ORDER BY id LIMIT " + std::to_string(kPageRows));
    Statement insert(out, std::string("INSERT INTO ") + table.table + " (" + table.columns + ") VALUES (" +
                              placeholders(table.count) + ")");
    if (!page.ok() || !insert.ok())
        return false;
    std::int64_t last = std::numeric_limits<std::int64_t>::min();
    while (true) {
        if (!page.bind({last}))
            return false;
        int rows = 0;
        Statement::Step step = page.step();
        for (; step == Statement::Step::Row; step = page.step(), ++rows) {
            SqlParams values;
            for (int column = 0; column < table.count; ++column)
                values.push_back(valueOf(page, table, column));
            // Rows arrive in id order, so after the loop this is the highest id of the page and
            // the lower bound of the next one.
            last = page.integer(0);
            if (!insert.run(values))
                return false;
        }
        if (step != Statement::Step::Done)
            return false;
        // A page that is not full is the last. 45000 rows take pages of 20000, 20000 and 5000;
        // exactly 40000 take a third, empty page to find the end.
        if (rows < kPageRows)
            return true;
    }
}

// No value means the query failed, which callers must keep apart from 0: an empty target may be
// filled, one that cannot be counted may not.
std::optional<std::int64_t> countRows(CustomerDatabase &db, const char *table)
{
    Statement count(db, std::string("SELECT count(*) FROM ") + table);
    if (count.step() != Statement::Step::Row)
        return std::nullopt;
    return count.integer(0);
}

// Sends every row of one table of the file to the server, ids included.
bool copyTableToServer(CustomerDatabase &local, CustomerDatabase &target, const CopiedTable &table)
{
    Statement rows(local, std::string("SELECT ") + table.columns + " FROM " + table.table + " ORDER BY id");
    if (!rows.ok())
        return false;
    const auto guard = target.lock();
    DatabaseBackend *backend = target.backend();
    return backend && backend->loadRows(table.table, table.columns, [&](SqlParams &row, bool &failed) {
        const Statement::Step step = rows.step();
        if (step == Statement::Step::Error)
            failed = true;
        if (step != Statement::Step::Row)
            return false;
        for (int column = 0; column < table.count; ++column)
            row.push_back(valueOf(rows, table, column));
        return true;
    });
}

} // namespace

RegisterFile::RegisterFile(CustomerDatabase &db, const std::filesystem::path &dataFile,
                           const std::filesystem::path &scratch)
{
    // A register that is no file of this machine is written to one.
    if (db.isOpen() && db.path().empty()) {
        writeFromServer(db, scratch);
        return;
    }
    file_ = dataFile;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file_, error)) {
        error_ = "找不到数据库文件：" + FileIo::pathToUtf8(file_);
        return;
    }
    if (!db.isOpen())
        return;
    // The transaction holds the connection (no statement of this program runs) and, once it has read,
    // SQLite's shared lock on the file (no other program can write it). It cannot begin while this thread
    // is inside a transaction whose changes may be half in the file.
    reading_ = std::make_unique<Transaction>(db, nullptr, Transaction::Start::Snapshot);
    if (!reading_->active())
        error_ = "数据库正忙，请稍后再试。";
}

// The transaction ends before any file is removed. Only a file this object made is deleted, never
// the program's own data file, and a failed removal is ignored because a destructor has nobody to
// tell.
RegisterFile::~RegisterFile()
{
    reading_.reset();
    if (written_) {
        std::error_code ignored;
        std::filesystem::remove(file_, ignored);
    }
}

void RegisterFile::writeFromServer(CustomerDatabase &db, const std::filesystem::path &scratch)
{
    file_ = scratchFile(scratch);
    std::error_code error;
    if (!std::filesystem::is_directory(scratch.parent_path().empty() ? "." : scratch.parent_path(), error)) {
        error_ = "无法写入文件：" + FileIo::pathToUtf8(scratch) + "（文件夹不存在）";
        return;
    }
    written_ = true;
    if (!TemplateDatabase::writeIfMissing(file_)) {
        error_ = "无法写入文件：" + FileIo::pathToUtf8(file_);
        return;
    }
    CustomerDatabase out;
    if (!out.open(file_)) {
        error_ = "无法写入文件：" + FileIo::pathToUtf8(file_);
        return;
    }
    // One snapshot for both tables: what other programs commit meanwhile is in neither.
    Transaction snapshot(db, nullptr, Transaction::Start::Snapshot);
    Transaction writing(out);
    const bool read = snapshot.active() && writing.active() && copyTableToFile(db, out, kTables[0]) &&
                      copyTableToFile(db, out, kTables[1]);
    if (!read) {
        const DatabaseFault fault = db.fault() != DatabaseFault::None ? db.fault() : out.fault();
        error_ = faultMessage(faultOrOther(fault));
        return;
    }
    if (!writing.commit() || !out.close()) {
        error_ = "无法写入文件：" + FileIo::pathToUtf8(file_);
        return;
    }
    snapshot.commit();
}

ServerCopyResult copyRegisterToServer(CustomerDatabase &local, const std::string &address)
{
    ServerCopyResult result;
    CustomerDatabase target;
    if (!target.openServer(address)) {
        result.message =
            "无法连接数据库服务器：" + target.connectError() + "\n（连接：" + shownServerAddress(address) + "）";
        return result;
    }
    if (const std::string refused = target.prepareLayout(); !refused.empty()) {
        result.message = refused;
        return result;
    }
    Transaction reading(local);
    Transaction writing(target);
    const auto customers = countRows(local, "main_vexa"), orders = countRows(local, "vexa_com");
    const auto heldCustomers = countRows(target, "main_vexa"), heldOrders = countRows(target, "vexa_com");
    if (!reading.active() || !customers || !orders) {
        result.message = "无法读取本机的客户数据库：" + faultMessage(faultOrOther(local.fault()));
        return result;
    }
    if (!writing.active() || !heldCustomers || !heldOrders) {
        result.message = "无法读取数据库服务器上的客户数据库：" + target.lastError();
        return result;
    }
    if (*heldCustomers > 0 || *heldOrders > 0) {
        result.message = "数据库服务器上的这个数据库已有 " + std::to_string(*heldCustomers) + " 个客户、" +
                         std::to_string(*heldOrders) +
                         " 个订单：只能复制到没有数据的数据库，什么都没有复制。请另建一个空的数据库。";
        return result;
    }
    for (const CopiedTable &table : kTables) {
        if (!copyTableToServer(local, target, table)) {
            result.message = "复制到数据库服务器失败，服务器上什么都没有保存：" +
                             (target.lastError().empty() ? std::string("本机的数据中有服务器不能保存的文字（NUL 字符）")
                                                         : target.lastError());
            return result;
        }
    }
    if (countRows(target, "main_vexa") != customers || countRows(target, "vexa_com") != orders || !writing.commit()) {
        result.message = "复制到数据库服务器失败，服务器上什么都没有保存：" + target.lastError();
        return result;
    }
    // The planner's figures of the filled tables, for the first queries.
    target.execute("ANALYZE main_vexa");
    target.execute("ANALYZE vexa_com");
    result.ok = true;
    result.customers = *customers;
    result.orders = *orders;
    result.message = "已把本机的 " + std::to_string(*customers) + " 个客户、" + std::to_string(*orders) +
                     " 个订单复制到数据库服务器（" + shownServerAddress(address) + "）。";
    return result;
}

} // namespace kelvane
