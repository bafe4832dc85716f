// Five agents' programs at once on one server register, each a process with a connection of its own:
// imports of overlapping order reports, editor saves on the same few customers, bulk remarks, searches and
// statistics. Afterwards no order is stored twice, every customer holds the last save anyone was told was
// stored, and the imports' counts add up. KELVANE_LOAD_SECONDS sets how long the agents work (60 by default).
#include "ImportTestSupport.h"
#include "customers/BulkCommands.h"
#include "customers/CustomerEditor.h"
#include "import/OrderReportImport.h"
#include "list/CurrentCustomer.h"
#include "list/ListFill.h"
#include "list/ListSearch.h"
#include "state/AppState.h"
#include "stats/OrderAnalysis.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

constexpr int kAgents = 5;
constexpr int kSharedCustomers = 3;
constexpr int kReports = 8;
constexpr int kOperationsAtMost = 20000;

std::chrono::seconds loadDuration()
{
    const char *seconds = std::getenv("KELVANE_LOAD_SECONDS");
    return std::chrono::seconds(seconds ? std::max(1, std::atoi(seconds)) : 60);
}

// Microseconds on a clock all processes share.
std::int64_t now()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Report k: 300 orders starting at k * 150, so each report shares half its orders with the next.
std::string report(int k)
{
    std::string text = "\"订单编号\",\"买家会员名\",\"买家支付宝账号\",\"总金额\",\"收货人姓名\",\"收货地址\","
                       "\"联系手机\",\"订单付款时间\",\"物流单号\",\"物流公司\",\"店铺名称\"\r\n";
    for (int i = k * 150; i < k * 150 + 300; ++i) {
        text += "=\"" + std::to_string(900000 + i) + "\",\"买家" + std::to_string(i % 400) +
                "\",\"a@b.c\",\"10.00\",\"张三\",\"浙江省 杭州市 西湖区 路\",\"139\",\"2024-01-02 03:04:05\","
                "\"No:1\",\"韵达\",\"小铺\"\r\n";
    }
    return text;
}

// An agent at the screen: waits for a colleague's import, and after a colleague's edit keeps its own
// values or goes back to the editor, at random. Any other message is an error the test reports.
class AgentHost : public ScriptedHost {
public:
    explicit AgentHost(std::mt19937 &random) : random_(random) {}

    ConflictChoice chooseOnConflict(const std::string &, const std::vector<ValueComparison> &) override
    {
        ++conflicts;
        lastChoice = random_() % 2 ? ConflictChoice::KeepMine : ConflictChoice::Review;
        return lastChoice;
    }

    ConflictChoice lastChoice = ConflictChoice::KeepMine;
    int conflicts = 0;

private:
    std::mt19937 &random_;
};

// The customer as stored now, handed over as the window hands its current row to the editor.
SelectedCustomer storedCustomer(CustomerDatabase &db, Host &host, std::int64_t id)
{
    std::vector<CustomerRow> rows;
    const std::int64_t ids[] = {id};
    std::optional<SelectedCustomer> customer;
    if (readCustomersById(db, ids, rows) && !rows.empty())
        customer = pickCurrentCustomer(host, rows.front());
    if (!customer) {
        customer.emplace();
        customer->id = id;
    }
    return *customer;
}

// "N" of "共成功导入：N个" in a final status text.
int added(const std::string &finalText)
{
    const std::string mark = "共成功导入：";
    const auto at = finalText.find(mark);
    return at == std::string::npos ? -1 : std::stoi(finalText.substr(at + mark.size()));
}

// One agent's work until the deadline; every line of `log` is one thing the agent was told.
//   import <customers stored> <orders stored>
//   save <customer id> <qq> <bs> <start> <end> <qq opened with, or - after a conflict shown>
//                                                    (a save the agent was told was stored)
//   remark <bs> <start> <end>                        (a bulk remark on every shared customer)
//   error <text>
//   done <operations> <longest operation in microseconds>
int runAgent(int agent, AppState &state, const std::vector<std::filesystem::path> &reports,
             const std::vector<std::int64_t> &shared, std::int64_t deadline, std::ostream &log)
{
    std::mt19937 random(static_cast<unsigned>(agent + 1));
    AgentHost host(random);
    if (!openDatabaseAtStart(state, host)) {
        log << "error 无法打开数据库\n";
        return 1;
    }
    int operations = 0;
    std::int64_t longest = 0;
    for (; operations < kOperationsAtMost && now() < deadline; ++operations) {
        const std::size_t messagesBefore = host.messages().size();
        const std::int64_t start = now();
        const std::string token = std::to_string(agent) + "-" + std::to_string(operations);
        switch (random() % 6) {
        case 0: {
            const ImportOutcome outcome =
                importOrderReport(state, host, reports[random() % reports.size()], {100, std::chrono::hours(1)});
            if (outcome.finalTexts.size() == 2)
                log << "import " << added(outcome.finalTexts[0]) << " " << added(outcome.finalTexts[1]) << "\n";
            else
                log << "error 导入未完成\n";
            break;
        }
        case 1:
        case 2: {
            const std::int64_t id = shared[random() % shared.size()];
            EditorStart opened =
                startEditor(state.database, kEditorModeModify, storedCustomer(state.database, host, id));
            EditorForm form = opened.form;
            form.qq = "q" + token;
            form.bs = "b" + token;
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 30)); // the agent types
            host.lastChoice = ConflictChoice::KeepMine;
            const int conflictsBefore = host.conflicts;
            const bool saved = saveCustomer(state.database, host, opened.session, form);
            if (saved) {
                log << "save " << id << " " << form.qq << " " << form.bs << " " << start << " " << now() << " "
                    << (host.conflicts == conflictsBefore ? opened.form.qq : "-") << "\n";
            }
            break;
        }
        case 3:
            writeBatchRemark(state, host, shared, "r" + token);
            if (host.lastStatus(1) == batchRemarkResultText({shared.size(), 0, 0}))
                log << "remark r" << token << " " << start << " " << now() << "\n";
            else
                log << "error " << host.lastStatus(1) << "\n";
            break;
        case 4:
            if (startKeywordSearch(state, host, "淘宝账号", "买家" + std::to_string(random() % 40)))
                ListFill(state, host);
            else
                log << "error 搜索未开始\n";
            break;
        case 5: {
            AnalysisRequest request;
            request.keywords = "杭州\n上海";
            if (!analyseOrders(state.database, request).ok)
                log << "error 统计失败\n";
            break;
        }
        }
        longest = std::max(longest, now() - start);
        const std::vector<ShownMessage> messages = host.messages();
        for (std::size_t m = messagesBefore; m < messages.size(); ++m) {
            const std::string &text = messages[m].text;
            if (text != "保存成功！" && text.find("正在导入数据，同一时间只能有一个导入。") == std::string::npos)
                log << "error " << text << "\n";
        }
    }
    log << "conflicts " << host.conflicts << "\n";
    log << "done " << operations << " " << longest << "\n";
    return 0;
}

struct Stamped {
    std::string value;
    std::int64_t start = 0, end = 0;
};

// The final value must be one an agent was told was stored, and no other such value may have been stored
// surely later (begun after it had been stored).
void expectLastAccepted(const std::string &what, const std::string &final, const std::vector<Stamped> &accepted)
{
    const auto stored =
        std::find_if(accepted.begin(), accepted.end(), [&](const Stamped &stamped) { return stamped.value == final; });
    ASSERT_NE(stored, accepted.end()) << what << " holds " << final << ", which no agent was told was stored";
    for (const Stamped &other : accepted)
        EXPECT_LE(other.start, stored->end) << what << ": " << other.value << " was stored after " << final;
}

} // namespace

TEST(SeveralAgents, fiveAgentsAtOnceLoseNoEditAndStoreNoOrderTwice)
{
    SKIP_WITHOUT_SERVER();
    TestApp app;
    std::vector<std::int64_t> shared;
    for (int i = 0; i < kSharedCustomers; ++i)
        shared.push_back(app.addCustomer("常客" + std::to_string(i), "0"));
    std::vector<std::filesystem::path> reports;
    for (int k = 0; k < kReports; ++k)
        reports.push_back(writeGbkFile(app.folder.path(), "r" + std::to_string(k) + ".csv", report(k)));
    const std::int64_t started = now();
    const std::int64_t deadline = started + std::chrono::microseconds(loadDuration()).count();

    std::vector<pid_t> children;
    for (int agent = 0; agent < kAgents; ++agent) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::ofstream log(app.folder.path() / ("agent" + std::to_string(agent) + ".log"));
            AppState state;
            // Each agent's program keeps its files (the list of buyers an import could not store) in a
            // folder of its own, as on each agent's own PC.
            state.paths.programFolder = app.folder.path() / ("agent" + std::to_string(agent));
            std::filesystem::create_directory(state.paths.programFolder);
            state.databaseServer = app.state.databaseServer;
            const int result = runAgent(agent, state, reports, shared, deadline, log);
            log.close();
            ::_exit(result);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const double seconds = static_cast<double>(now() - started) / 1e6;

    int operations = 0, conflicts = 0, customersAdded = 0, ordersAdded = 0, imports = 0, saves = 0, remarks = 0;
    std::int64_t longest = 0;
    std::map<std::int64_t, std::vector<Stamped>> qqSaved, bsSaved;
    // Per customer, the values the saves that met no colleague's change had opened with.
    std::map<std::int64_t, std::vector<std::string>> openedWithoutConflict;
    std::vector<std::string> errors;
    for (int agent = 0; agent < kAgents; ++agent) {
        std::ifstream log(app.folder.path() / ("agent" + std::to_string(agent) + ".log"));
        for (std::string line; std::getline(log, line);) {
            std::istringstream in(line);
            std::string kind;
            in >> kind;
            if (kind == "import") {
                int customers = 0, orders = 0;
                in >> customers >> orders;
                customersAdded += customers;
                ordersAdded += orders;
                ++imports;
            } else if (kind == "save") {
                std::int64_t id = 0;
                Stamped qq, bs;
                std::string opened;
                in >> id >> qq.value >> bs.value >> qq.start >> qq.end >> opened;
                if (opened != "-")
                    openedWithoutConflict[id].push_back(opened);
                bs.start = qq.start;
                bs.end = qq.end;
                qqSaved[id].push_back(qq);
                bsSaved[id].push_back(bs);
                ++saves;
            } else if (kind == "remark") {
                Stamped bs;
                in >> bs.value >> bs.start >> bs.end;
                for (const std::int64_t id : shared)
                    bsSaved[id].push_back(bs);
                ++remarks;
            } else if (kind == "conflicts") {
                int count = 0;
                in >> count;
                conflicts += count;
            } else if (kind == "done") {
                int count = 0;
                std::int64_t wait = 0;
                in >> count >> wait;
                operations += count;
                longest = std::max(longest, wait);
            } else {
                errors.push_back(line);
            }
        }
    }
    std::cout << "[ load     ] " << kAgents << " agents, " << seconds << " s: " << operations << " operations ("
              << operations / seconds << " per second; " << imports << " imports, " << saves << " saves kept, "
              << conflicts << " conflicts shown, " << remarks << " bulk remarks), longest operation "
              << static_cast<double>(longest) / 1000 << " ms\n";

    EXPECT_EQ(errors, std::vector<std::string>{});
    EXPECT_GT(imports, 0);
    EXPECT_GT(saves, 0);
    EXPECT_EQ(storedRows(app.db(), "SELECT count(*) - count(DISTINCT ddh) FROM vexa_com"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(app.count("vexa_com"), ordersAdded);
    EXPECT_EQ(app.count("main_vexa"), kSharedCustomers + customersAdded);
    for (const std::int64_t id : shared) {
        // Every save changes the customer to values of its own: two saves that opened on the same values
        // and met no change means the later one overwrote the earlier without a word.
        std::vector<std::string> opened = openedWithoutConflict[id];
        std::sort(opened.begin(), opened.end());
        EXPECT_EQ(std::adjacent_find(opened.begin(), opened.end()), opened.end()) << "a save was lost";
        const SelectedCustomer stored = storedCustomer(app.db(), app.host, id);
        if (!qqSaved[id].empty())
            expectLastAccepted("qq of " + stored.ww, stored.qq, qqSaved[id]);
        if (!bsSaved[id].empty())
            expectLastAccepted("bs of " + stored.ww, stored.bs, bsSaved[id]);
    }
}
