// A password written into a connection string on the command line is told of, and blanked out of what
// every other user of the machine reads of the running command (ps, /proc/PID/cmdline).
#include "store/disk/FileIo.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char **environ;

namespace kelvane::test {
namespace {

// A port of this machine's loopback that takes connections and never answers them: a program connecting
// there waits, still running, until its connect_timeout.
class SilentServer {
public:
    SilentServer()
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(socket_, reinterpret_cast<sockaddr *>(&address), length) == 0 && ::listen(socket_, 8) == 0 &&
            ::getsockname(socket_, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(socket_); }
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;

    int port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

std::string commandLineOf(pid_t pid)
{
    std::string text = FileIo::readAll("/proc/" + std::to_string(pid) + "/cmdline").value_or("");
    for (char &c : text)
        c = c == '\0' ? ' ' : c;
    return text;
}

struct RunningCommand {
    pid_t pid = 0;
    std::filesystem::path errors;
};

RunningCommand startCli(const TempFolder &home, const std::vector<std::string> &arguments)
{
    RunningCommand running;
    running.errors = home.path() / "stderr.txt";
    std::vector<std::string> argv = {KELVANE_CLI_PATH, "--home", home.path().string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char *> pointers;
    for (std::string &arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, running.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_EQ(posix_spawn(&running.pid, pointers[0], &actions, nullptr, pointers.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return running;
}

// What other users see of the command once it shows `expected` (the program has started and hidden what
// it hides), or after five seconds.
std::string shownCommandLine(pid_t pid, const std::string &expected)
{
    std::string shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        shown = commandLineOf(pid);
        if (shown.find(expected) != std::string::npos)
            return shown;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    return shown;
}

TEST(CommandLinePassword, aPasswordInAConnectionStringIsWarnedOfAndHiddenFromOtherUsers)
{
    const SilentServer silent;
    ASSERT_NE(silent.port(), 0);
    const std::string port = std::to_string(silent.port());
    const std::string conninfo = "host=127.0.0.1 port=" + port + " dbname=kelvane user=agent1 password=geheim";
    struct Case {
        std::vector<std::string> arguments;
        std::string hidden; // what shows of the command line once it runs
    };
    const Case cases[] = {
        {{"--database", conninfo + " connect_timeout=5", "info"},
         "port=" + port + " dbname=kelvane user=agent1 password=****** connect_timeout=5 info"},
        {{"copy-to-server", conninfo + " connect_timeout=5"}, "password=****** connect_timeout=5"},
        // Percent-encoded in a URI the password is not found as written: the whole argument goes.
        {{"--database", "postgresql://agent1:ge%68eim@127.0.0.1:" + port + "/kelvane?connect_timeout=5", "info"},
         "--database ****"},
    };
    for (const Case &c : cases) {
        const TempFolder home;
        const RunningCommand running = startCli(home, c.arguments);
        const std::string shown = shownCommandLine(running.pid, c.hidden);
        EXPECT_EQ(shown.find("geheim"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("ge%68eim"), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.hidden), std::string::npos) << shown;

        ::kill(running.pid, SIGTERM);
        int status = 0;
        ::waitpid(running.pid, &status, 0);
        const std::string errors = FileIo::readAll(running.errors).value_or("");
        EXPECT_NE(errors.find("警告：连接字符串中含有密码"), std::string::npos) << errors;
        EXPECT_NE(errors.find("~/.pgpass"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("geheim"), std::string::npos) << errors;
    }
}

TEST(CommandLinePassword, aConnectionStringWithoutAPasswordGivesNoWarning)
{
    const TempFolder home;
    const RunningCommand running =
        startCli(home, {"--database", "host=/nonexistent-kelvane-server dbname=kelvane", "info"});
    int status = 0;
    ::waitpid(running.pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string errors = FileIo::readAll(running.errors).value_or("");
    EXPECT_EQ(errors.find("警告"), std::string::npos) << errors;
    EXPECT_NE(errors.find("无法连接数据库服务器"), std::string::npos) << errors;
}

} // namespace
} // namespace kelvane::test
