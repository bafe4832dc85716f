// Times the bulk customer commands on 10,000 selected customers against the sqlite3 shell running
// the same statements in one transaction, the copy of a field of 100,000 rows, and the opening of
// a buyer's 5,000 orders. Usage: CustomersBench [folder] (a temporary folder by default).
#include "customers/BulkCommands.h"
#include "customers/CustomerOrders.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "store/Statement.h"
#include "store/disk/FileIo.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>

using namespace kelvane;

namespace {

// The shell scripts built in main address the customers as ids 1 to kCustomers, so they count on a
// new database numbering its rows from 1 in insert order. The labels main prints spell the sizes
// out as text and have to follow a change made here.
constexpr int kCustomers = 10000;
constexpr int kOrdersPerCustomer = 2;
// Ten times kCustomers, so main fills the selection by repeating ids.
constexpr int kCopyRows = 100000;
constexpr int kBuyerOrders = 5000;

// Answers every request at once and without a user, so no dialog can hold up a timed command.
class BenchHost : public Host {
public:
    MessageResult message(const std::string &, int style, const std::string &) override
    {
        // The mask leaves only the button bits of the style. A box with just an OK button gets Ok,
        // and one with other buttons gets Yes, so a command that asks for confirmation goes ahead.
        return (style & MessageStyle::ButtonMask) == MessageStyle::Ok ? MessageResult::Ok : MessageResult::Yes;
    }
    std::optional<std::filesystem::path> openFileDialog(const FileDialogRequest &) override { return std::nullopt; }
    std::optional<std::filesystem::path> saveFileDialog(const FileDialogRequest &) override { return std::nullopt; }
    // Keeps the size alone, which main prints next to the copy time.
    void setClipboardText(const std::string &text) override { clipboardBytes = text.size(); }
    bool openWithShell(const std::string &) override { return true; }
    void setStatusText(int, const std::string &) override {}
    void setProgress(std::int64_t, std::int64_t) override {}
    void requestListFill() override {}
    std::size_t clipboardBytes = 0;
};

// The steady clock is not moved by changes of the system time, so the difference cannot jump or
// turn negative.
double secondsOf(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The one source of account names: buildDatabase stores them and main's delete script looks orders
// up by them, so both sides have to build the same text.
std::string account(int i)
{
    return "买家_" + std::to_string(i);
}

// A database of kCustomers customers with kOrdersPerCustomer orders each, opened as the program opens it.
void buildDatabase(const std::filesystem::path &home)
{
    std::filesystem::remove_all(home);
    AppState state;
    state.paths = AppPaths{home};
    BenchHost host;
    if (!openDatabaseAtStart(state, host)) {
        std::cerr << "cannot create the database\n";
        std::exit(1);
    }
    // One transaction for all 30,000 inserts; otherwise SQLite would commit each one separately.
    Transaction batch(state.database);
    Statement customer(state.database, "INSERT INTO main_vexa (qq, ww, tel, yn, bs) VALUES (?, ?, ?, 'false', '')");
    Statement order(state.database, "INSERT INTO vexa_com (ddh, ww, qqqq, addtime) VALUES (?, ?, 9.9, '2024-01-01')");
    // Counting from 1 keeps the counter in step with the ids main's scripts use. Customer 1 gets
    // qq 100001, phone 13810000001 and the orders 1-0 and 1-1.
    for (int i = 1; i <= kCustomers; ++i) {
        customer.run({std::to_string(100000 + i), account(i), "138" + std::to_string(10000000 + i)});
        for (int j = 0; j < kOrdersPerCustomer; ++j)
            order.run({std::to_string(i) + "-" + std::to_string(j), account(i)});
    }
    batch.commit();
}

std::vector<std::int64_t> allCustomers(CustomerDatabase &db)
{
    std::vector<std::int64_t> ids;
    Statement query(db, "SELECT id FROM main_vexa ORDER BY id");
    while (query.step() == Statement::Step::Row)
        ids.push_back(query.integer(0));
    return ids;
}

// An SQL text literal: a quote inside the text is doubled, so a'b becomes 'a''b'.
std::string quoted(const std::string &text)
{
    std::string result = "'";
    for (const char c : text)
        result += c == '\'' ? std::string("''") : std::string(1, c);
    return result + "'";
}

// The sqlite3 shell running `statements` in one transaction on a copy of the database.
double shellSeconds(const std::filesystem::path &database, const std::filesystem::path &folder,
                    const std::vector<std::string> &statements)
{
    const auto copy = folder / "shell.vorn";
    std::filesystem::copy_file(database, copy, std::filesystem::copy_options::overwrite_existing);
    const auto script = folder / "script.sql";
    {
        // The inner block closes the stream, which flushes the script to its file before the shell
        // reads it.
        std::ofstream out(script, std::ios::binary);
        out << "BEGIN;\n";
        for (const std::string &statement : statements)
            out << statement << ";\n";
        out << "COMMIT;\n";
    }
    const std::string command =
        "sqlite3 '" + FileIo::pathToUtf8(copy) + "' < '" + FileIo::pathToUtf8(script) + "' > /dev/null";
    // The clock covers the shell's start, its parsing of the script and the commit, but not the
    // copying or the writing of the script above.
    return secondsOf([&] {
        if (std::system(command.c_str()) != 0)
            std::cerr << "sqlite3 shell failed\n";
    });
}

// Our command on its own copy of the database.
double commandSeconds(const std::filesystem::path &home, const std::filesystem::path &pristine,
                      const std::function<void(AppState &, BenchHost &, const std::vector<std::int64_t> &)> &command)
{
    // Every run starts from the untouched file; otherwise the remark run would find the customers
    // already deleted by the run before it. The copy has to be in place before the database is
    // opened.
    std::filesystem::copy_file(pristine, home / "data" / "data.vorn",
                               std::filesystem::copy_options::overwrite_existing);
    AppState state;
    state.paths = AppPaths{home};
    BenchHost host;
    // Opening the database and listing the ids stay outside the clock, as the selection already
    // exists when a command starts.
    openDatabaseAtStart(state, host);
    const auto ids = allCustomers(state.database);
    return secondsOf([&] { command(state, host, ids); });
}

// Takes seconds and prints milliseconds. A ratio below 1 means our command was faster: 0.05 s
// against 0.1 s prints 0.50.
void report(const char *what, double ours, double shell)
{
    std::printf("%-28s ours %8.1f ms   sqlite3 shell %8.1f ms   ratio %.2f\n", what, ours * 1000, shell * 1000,
                ours / shell);
}

} // namespace

int main(int argc, char **argv)
{
    const std::filesystem::path folder =
        argc > 1 ? FileIo::pathFromUtf8(argv[1]) : std::filesystem::temp_directory_path() / "kelvane-customers-bench";
    const auto home = folder / "home";
    buildDatabase(home);
    const auto pristine = folder / "pristine.vorn";
    // buildDatabase has committed and its state is gone by now, so the file can be copied whole.
    std::filesystem::copy_file(home / "data" / "data.vorn", pristine,
                               std::filesystem::copy_options::overwrite_existing);

    std::vector<std::string> invert, remove, remark;
    for (int id = 1; id <= kCustomers; ++id) {
        // Every customer was stored with yn 'false', so setting 'true' gives the same result as
        // inverting.
        invert.push_back("UPDATE main_vexa SET yn='true' WHERE id=" + std::to_string(id));
        remove.push_back("DELETE FROM main_vexa WHERE id=" + std::to_string(id));
        // Deleting takes two statements per customer, 20,000 in all, because the orders are tied
        // to the customer by account name.
        remove.push_back("DELETE FROM vexa_com WHERE ww=" + quoted(account(id)));
        remark.push_back("UPDATE main_vexa SET bs='批量备注的内容' WHERE id=" + std::to_string(id));
    }

    // C++ leaves open which of the two timings runs first. Either order works, since each side
    // writes to its own copy of the pristine file.
    report("invert 10,000",
           commandSeconds(home, pristine, [](AppState &s, BenchHost &h, auto &rows) { invertBlacklist(s, h, rows); }),
           shellSeconds(pristine, folder, invert));
    report("delete 10,000 with orders",
           commandSeconds(home, pristine, [](AppState &s, BenchHost &h, auto &rows) { deleteCustomers(s, h, rows); }),
           shellSeconds(pristine, folder, remove));
    report(
        "remark 10,000",
        commandSeconds(home, pristine,
                       [](AppState &s, BenchHost &h, auto &rows) { writeBatchRemark(s, h, rows, "批量备注的内容"); }),
        shellSeconds(pristine, folder, remark));

    {
        // Every customer ten times over: the phones are read from the database as the command reads them.
        std::filesystem::copy_file(pristine, home / "data" / "data.vorn",
                                   std::filesystem::copy_options::overwrite_existing);
        AppState state;
        state.paths = AppPaths{home};
        BenchHost copyHost;
        openDatabaseAtStart(state, copyHost);
        const auto ids = allCustomers(state.database);
        std::vector<std::int64_t> many;
        // The remainder wraps round the list: entry 10,000 is ids[0] again. It needs at least one
        // id.
        while (many.size() < static_cast<std::size_t>(kCopyRows))
            many.push_back(ids[many.size() % ids.size()]);
        const double copy = secondsOf([&] { copyField(state, copyHost, many, kCopyFieldItems[0]); });
        std::printf("%-28s %8.1f ms (%zu bytes)\n", "copy phones of 100,000", copy * 1000, copyHost.clipboardBytes);
    }

    {
        std::filesystem::copy_file(pristine, home / "data" / "data.vorn",
                                   std::filesystem::copy_options::overwrite_existing);
        AppState state;
        state.paths = AppPaths{home};
        BenchHost host;
        openDatabaseAtStart(state, host);
        Transaction batch(state.database);
        Statement order(state.database, "INSERT INTO vexa_com (ddh, ww, qqqq) VALUES (?, 'big buyer', 1.5)");
        for (int i = 0; i < kBuyerOrders; ++i)
            order.run({"big-" + std::to_string(i)});
        batch.commit();
        // Only the account is filled in, the same text the orders above were inserted with; no
        // customer row is added for this buyer.
        SelectedCustomer buyer;
        buyer.ww = "big buyer";
        CustomerOrders orders(state, host, buyer);
        // Only the refill is timed; the object is built before the clock starts.
        const double open = secondsOf([&] { orders.refill(); });
        std::printf("%-28s %8.1f ms (%zu rows)\n", "open 5,000 orders", open * 1000, orders.rows().size());
    }
    // Removes the whole folder, including one named on the command line and whatever else it held.
    std::filesystem::remove_all(folder);
    return 0;
}
