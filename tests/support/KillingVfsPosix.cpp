/*
 * Runs a piece of work in a forked child and kills that child with SIGKILL just before a chosen
 * change to its SQLite files, leaving them as a crash there would. The child counts its changes
 * through a wrapping VFS and, if it lives, writes the count into a pipe. The parent drains the
 * pipe, then reaps the child and sorts out how it ended.
 */
#include "support/KillingVfs.h"

#include "support/WrappingVfs.h"

#include <algorithm>
#include <csignal>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace kelvane::test {

namespace {

class KillingVfs : public WrappingVfs {
public:
    explicit KillingVfs(std::int64_t killAt) : WrappingVfs("kelvane-test-killing"), killAt_(killAt) {}

    int beforeChange(Change, bool, sqlite3_int64) override
    {
        // Changes count from 1, so a killAt of 0 lets the work run to its end. The change being
        // announced has not reached the file yet.
        if (++changes_ == killAt_)
            ::kill(::getpid(), SIGKILL);
        return SQLITE_OK;
    }

    std::int64_t changes() const { return changes_; }

private:
    std::int64_t killAt_;
    std::int64_t changes_ = 0;
};

} // namespace

KilledRun runKilledAtChange(std::int64_t killAt, const std::function<void()> &work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::int64_t changes = 0;
        {
            KillingVfs vfs(killAt);
            work();
            changes = vfs.changes();
        }
        const std::string text = std::to_string(changes);
        // _exit leaves out the exit handlers and stdio buffers that the child copied from the test
        // process.
        const bool written = ::write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(channel[1]);
    std::string text;
    char buffer[64];
    // The end of the pipe shows only once no writer is left, which is why the parent closes its
    // own write end first.
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return {};
    KilledRun run;
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!run.killed && WIFEXITED(status) && WEXITSTATUS(status) == 0 && !text.empty())
        run.changes = std::stoll(text);
    return run;
}

std::vector<std::int64_t> killMoments(std::int64_t changes, int spread, int last)
{
    std::vector<std::int64_t> moments;
    // With 101 changes and a spread of 5 this gives 1, 26, 51, 76 and 101; the max keeps a spread
    // of 1 from dividing by zero.
    for (int i = 0; i < spread; ++i)
        moments.push_back(1 + (changes - 1) * i / std::max(spread - 1, 1));
    // The last changes are all tried: 101 changes with last 3 add 99, 100 and 101.
    for (std::int64_t moment = std::max<std::int64_t>(1, changes - last + 1); moment <= changes; ++moment)
        moments.push_back(moment);
    std::sort(moments.begin(), moments.end());
    moments.erase(std::unique(moments.begin(), moments.end()), moments.end());
    return moments;
}

} // namespace kelvane::test
