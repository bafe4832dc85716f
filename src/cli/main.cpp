// kelvane-cli: the core without a window, for scripted imports, exports, listings and statistics.
#include "cli/CliCommand.h"
#include "cli/CommandLinePassword.h"
#include "cli/ProgramEntry.h"
#include "state/DatabaseChoice.h"
#include "store/disk/FileIo.h"
#include "store/disk/Platform.h"

#include <functional>
#include <iostream>
#include <map>
#include <string_view>

using namespace kelvane;

namespace {

// Printed when the command is absent or unknown, and when a command returns kExitUsage. A new
// command needs a line here as well as an entry in commands().
const char *const kUsage = "用法：kelvane-cli [--home DIR] [--database CONN] COMMAND ...\n"
                           "  info\n"
                           "  backup FILE\n"
                           "  list [--view all|black|white|repeat|dormant|new|no-orders|linked | --segment NAME]\n"
                           "       [--as-of DAY] [--days N] [--field NAME --keyword K] [--trade-time FROM TO]\n"
                           "       [--advanced FILE [--unmatched]] [--linked-to ACCOUNT] [--sort COLUMN --asc|--desc]\n"
                           "       [--with-totals]\n"
                           "  segments [--as-of DAY] [--days N]\n"
                           "  import-orders FILE | import-items FILE | import-qq FILE | import-table FILE\n"
                           "  export FILE [list options]\n"
                           "  export-phones FILE [list options]\n"
                           "  template customer|qq DIR\n"
                           "  stats --field dz|dm --count orders|customers [--succeeded FROM TO] [--failed]\n"
                           "        [--export FILE] KEYWORDFILE\n"
                           "  undo-import | redo\n"
                           "  linked [--by tel|zfb]\n"
                           "  export-customer ACCOUNT FILE | erase-customer ACCOUNT\n"
                           "  copy-to-server CONN | copy-from-server FILE\n"
                           "  server-roles\n";

using Command = std::function<int(CliContext &)>;

// Maps a command's name to the function that runs it. The table is built on the first call and the
// same one is returned afterwards, which main relies on when it compares an iterator from one call
// with end() from another. server-roles has no entry because main answers it before a database is
// opened.
const std::map<std::string, Command> &commands()
{
    static const std::map<std::string, Command> table = {
        {"info", runInfoCommand},
        {"backup", runBackupCommand},
        {"import-orders", runImportOrdersCommand},
        {"import-items", runImportItemsCommand},
        {"import-qq", runImportQqCommand},
        {"list", runListCommand},
        {"export", runExportCommand},
        {"export-phones", runExportPhonesCommand},
        {"segments", runSegmentsCommand},
        {"import-table", runImportTableCommand},
        {"template", runWriteTemplateCommand},
        {"stats", runStatsCommand},
        {"undo-import", runUndoImportCommand},
        {"linked", runLinkedCommand},
        {"export-customer", runExportCustomerCommand},
        {"erase-customer", runEraseCustomerCommand},
        {"redo", runRedoCommand},
        {"copy-to-server", runCopyToServerCommand},
        {"copy-from-server", runCopyFromServerCommand},
    };
    return table;
}

// Blanks out a password given in a connection string on the command line (after --database, or as the
// argument of copy-to-server), once the arguments are copied, and warns of it.
void hideCommandLinePasswords(int argc, char **argv)
{
    // Stops one short of the end, because an option in last place has no value after it to blank
    // out.
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view option = argv[i];
        if (option != "--database" && option != "copy-to-server")
            continue;
        const std::string warning = hidePasswordArgument(argv[i + 1]);
        if (!warning.empty())
            std::cerr << warning << '\n';
    }
}

} // namespace

int main(int argc, char **argv)
{
    prepareStandardStreams();
    // Has to come before the passwords are blanked out in argv, since the database is opened with
    // the text copied here.
    std::vector<std::string> args = programArguments(argc, argv);
    hideCommandLinePasswords(argc, argv);
    std::optional<std::filesystem::path> home;
    std::string database;
    // The global options count only in front of the command, and a repeated one replaces the
    // earlier value. "--home D --database C list" takes two rounds and leaves "list" as args[0]. A
    // lone "--home" without a value stays in place and ends as an unknown command.
    while (args.size() >= 2 && (args[0] == "--home" || args[0] == "--database")) {
        if (args[0] == "--home")
            home = FileIo::pathFromUtf8(args[1]);
        else
            database = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty()) {
        std::cerr << kUsage;
        return kExitUsage;
    }
    // Needs neither paths nor a database, so it works where no register can be opened. With
    // further arguments it goes on to the table, is not found there and gets the usage text.
    if (args[0] == "server-roles" && args.size() == 1)
        return printServerRoles();
    // Looked up before the database is opened, so a mistyped command ends without touching the
    // register.
    const auto command = commands().find(args[0]);
    if (command == commands().end()) {
        std::cerr << kUsage;
        return kExitUsage;
    }

    AppState state;
    // A folder given with --home is used as it is; otherwise the paths are resolved from the
    // program's folder and the user's default data folder.
    state.paths =
        home ? AppPaths{*home}
             : AppPaths::resolve(platform::programFile(argv[0]).parent_path(), AppPaths::defaultUserDataFolder());
    // copy-to-server reads the local register, whatever server the settings name.
    if (args[0] != "copy-to-server")
        state.databaseServer = chosenDatabaseServer(state.paths, database);
    CliHost host;
    if (!openDatabaseAtStart(state, host))
        return kExitFailed;
    // The command sees only what follows its name, so its own options start at args[0]. The
    // context is built from state and host, which are declared before it and so outlive it.
    CliContext context{state, host, std::vector<std::string>(args.begin() + 1, args.end())};
    const int result = command->second(context);
    // Commands only return the code for wrong arguments; the usage text is printed here for all of
    // them.
    if (result == kExitUsage)
        std::cerr << kUsage;
    // Comes after the command has returned, as it works on this state until then; its exit code is
    // already kept in result.
    releaseAppState(state);
    return result;
}
