#include "stats/OrderAnalysis.h"

#include "state/Host.h"
#include "stats/KeywordMatcher.h"
#include "store/CustomerDatabase.h"
#include "store/Statement.h"
#include "text/TextTrim.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <unordered_set>

namespace kelvane {

namespace {

std::string foldLatinCase(std::string_view text)
{
    std::string folded(text);
    for (char &c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

std::string dayText(const std::chrono::year_month_day &day)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                  static_cast<unsigned>(day.day()));
    return text;
}

const char *columnOf(AnalysisField field)
{
    return field == AnalysisField::Address ? "dz" : "dm";
}

// One run's counts, filled row by row. Counting customers, the rows come account by account (see
// buildAnalysisQuery), so a keyword counts a customer when it first matches one of the account's orders.
class Counter {
public:
    Counter(const std::vector<std::string> &keywords, CountMode mode)
        : matcher_(views(keywords)), mode_(mode), seen_(keywords.size(), 0), counts_(keywords.size(), 0),
          counted_(mode == CountMode::Customers ? keywords.size() : 0, 0)
    {
    }

    void add(std::string_view text, std::string_view customer)
    {
        ++stamp_;
        if (mode_ == CountMode::Orders) {
            matcher_.forEachContained(text, stamp_, seen_, [this](std::uint32_t k) { ++counts_[k]; });
            return;
        }
        // An order without a buyer account has no customer to count.
        if (customer.empty())
            return;
        if (customer_ == 0 || customer != account_) {
            account_ = customer;
            ++customer_;
        }
        matcher_.forEachContained(text, stamp_, seen_, [this](std::uint32_t k) {
            if (counted_[k] != customer_) {
                counted_[k] = customer_;
                ++counts_[k];
            }
        });
    }

    const std::vector<std::int64_t> &counts() const { return counts_; }

private:
    static std::vector<std::string_view> views(const std::vector<std::string> &keywords)
    {
        return {keywords.begin(), keywords.end()};
    }

    KeywordMatcher matcher_;
    CountMode mode_;
    std::uint32_t stamp_ = 0;
    std::vector<std::uint32_t> seen_;
    std::vector<std::int64_t> counts_;
    // Customers mode: the account of the rows now coming, its number (from 1), and for each keyword the
    // number of the last customer it counted.
    std::string account_;
    std::uint64_t customer_ = 0;
    std::vector<std::uint64_t> counted_;
};

} // namespace

std::string AnalysisResultRow::cell(int column) const
{
    switch (column) {
    case 0:
        return std::to_string(number);
    case 1:
        return keyword;
    case 2:
        return std::to_string(count);
    case 3:
        return share;
    default:
        return {};
    }
}

CountMode countModeFromText(std::string_view text)
{
    return text == kCountOrdersText ? CountMode::Orders : CountMode::Customers;
}

std::vector<std::string> analysisKeywords(std::string_view text)
{
    std::vector<std::string> keywords;
    std::unordered_set<std::string> taken;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view keyword = trimView(text.substr(0, end), kAsciiWhiteSpace, IdeographicSpace::Cut);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!keyword.empty() && taken.insert(foldLatinCase(keyword)).second)
            keywords.emplace_back(keyword);
    }
    return keywords;
}

AnalysisQuery buildAnalysisQuery(const AnalysisRequest &request)
{
    AnalysisQuery query;
    // Counting customers, the orders come sorted by account (see below): reading the table in its own
    // order and sorting is quicker than fetching every order through the account index.
    const bool customers = request.countMode == CountMode::Customers;
    query.sql = std::string("select ") + columnOf(request.field) +
                (customers ? ", ww from vexa_com not indexed" : " from vexa_com") + " where id>0";
    std::string lastDay = dayText(request.toDate);
    std::string firstDay = dayText(request.fromDate);
    if (lastDay < firstDay)
        std::swap(firstDay, lastDay);
    // A trade time on the last day carries its time of day after the date.
    const SqlParams days = {firstDay, lastDay + " 23:59:59"};
    // An order without a trade time (empty, or NULL from an old file) is a failed trade.
    constexpr const char *failed = "(addtime='' or addtime is null)";
    if (request.tradeSucceeded && request.tradeFailed) {
        query.sql += std::string(" and (addtime between ? and ? or ") + failed + ")";
        query.params = days;
    } else if (request.tradeSucceeded) {
        query.sql += " and addtime between ? and ?";
        query.params = days;
    } else if (request.tradeFailed) {
        query.sql += std::string(" and ") + failed;
    }
    // Each customer's orders one after another, so that counting them holds one account at a time.
    if (customers)
        query.sql += " order by ww";
    return query;
}

std::string shareText(std::int64_t count, std::int64_t total)
{
    const double percent = total > 0 ? static_cast<double>(count) * 100.0 / static_cast<double>(total) : 0.0;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", percent);
    return text;
}

std::string analysisSummary(const AnalysisResult &result)
{
    return "共分析：" + std::to_string(result.rows.size()) + " 个项目，总数量为：" + std::to_string(result.total) +
           " 个";
}

AnalysisResult analyseOrders(CustomerDatabase &db, const AnalysisRequest &request)
{
    AnalysisResult result;
    const std::vector<std::string> keywords = analysisKeywords(request.keywords);
    Counter counter(keywords, request.countMode);
    {
        // One reader from start to end: the run counts one state of the data.
        auto guard = db.lock();
        const AnalysisQuery query = buildAnalysisQuery(request);
        Statement statement(db, query.sql);
        if (!statement.ok() || !statement.bind(query.params)) {
            result.fault = db.fault();
            return result;
        }
        const bool customers = request.countMode == CountMode::Customers;
        Statement::Step step;
        while ((step = statement.step()) == Statement::Step::Row)
            counter.add(statement.textView(0), customers ? statement.textView(1) : std::string_view());
        if (step != Statement::Step::Done) {
            result.fault = db.fault();
            return result;
        }
    }
    const std::vector<std::int64_t> counts = counter.counts();
    for (const std::int64_t count : counts)
        result.total += count;
    result.rows.reserve(keywords.size());
    for (std::size_t i = 0; i < keywords.size(); ++i)
        result.rows.push_back(
            {static_cast<std::int64_t>(i + 1), keywords[i], counts[i], shareText(counts[i], result.total)});
    result.ok = true;
    return result;
}

bool canStartAnalysis(Host &host, const AnalysisRequest &request)
{
    if (!analysisKeywords(request.keywords).empty())
        return true;
    host.notice(kAnalysisEmptyMessage);
    return false;
}

AnalysisResult runAnalysis(CustomerDatabase &db, Host &host, const AnalysisRequest &request)
{
    host.setStatusText(0, kAnalysisRunningText);
    AnalysisResult result = analyseOrders(db, request);
    if (!result.ok) {
        host.setStatusText(0, kAnalysisFailedText);
        host.message(readFailureMessage(result.fault), MessageStyle::Ok, "提示");
        return result;
    }
    host.setStatusText(0, kAnalysisDoneText);
    host.setStatusText(1, analysisSummary(result));
    return result;
}

} // namespace kelvane
