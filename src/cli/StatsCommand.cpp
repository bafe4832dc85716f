/*
 * Runs the keyword statistics: the arguments become an AnalysisRequest, the keyword file's text is
 * moved into it, and the resulting rows go to standard output as tab-separated lines. Options are
 * parsed and the file is read before the analysis, so a usage error or an unreadable file ends the
 * command with no rows printed. The status texts go to standard error, which keeps redirected
 * output to the rows alone. An export file comes last, written from the same rows.
 */
#include "cli/CliCommand.h"
#include "cli/TerminalText.h"

#include "list/ListQuery.h"
#include "stats/AnalysisExport.h"
#include "stats/KeywordFiles.h"
#include "stats/OrderAnalysis.h"
#include "store/disk/FileIo.h"

#include <iostream>
#include <optional>

namespace kelvane {

namespace {

struct StatsOptions {
    AnalysisRequest request;
    std::optional<std::string> exportFile;
    std::string keywordFile;
};

// Call it only with text that isDayText accepted: the pieces are cut at fixed positions and
// std::stoi throws where it finds no number. "2024-03-09" gives 2024, 3 and 9; the characters at 4
// and 7 are skipped.
std::chrono::year_month_day dayFromText(const std::string &day)
{
    return std::chrono::year_month_day{std::chrono::year{std::stoi(day.substr(0, 4))},
                                       std::chrono::month{static_cast<unsigned>(std::stoi(day.substr(5, 2)))},
                                       std::chrono::day{static_cast<unsigned>(std::stoi(day.substr(8, 2)))}};
}

// Reads the options; nothing on a usage error. --field and --count are required.
std::optional<StatsOptions> parseOptions(const std::vector<std::string> &args)
{
    StatsOptions options;
    bool fieldGiven = false, countGiven = false;
    std::optional<std::string> keywordFile;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &option = args[i];
        // How many arguments follow the option. With five arguments and i at 3 it is 1: enough for
        // --field, too few for --succeeded, which then ends in the usage error below.
        const std::size_t left = args.size() - i - 1;
        if (option == "--field" && left >= 1) {
            const std::string &field = args[++i];
            if (field != "dz" && field != "dm")
                return std::nullopt;
            options.request.field = field == "dz" ? AnalysisField::Address : AnalysisField::ShopName;
            fieldGiven = true;
        } else if (option == "--count" && left >= 1) {
            const std::string &mode = args[++i];
            if (mode != "orders" && mode != "customers")
                return std::nullopt;
            options.request.countMode = mode == "orders" ? CountMode::Orders : CountMode::Customers;
            countGiven = true;
        } else if (option == "--succeeded" && left >= 2) {
            if (!isDayText(args[i + 1]) || !isDayText(args[i + 2]))
                return std::nullopt;
            options.request.tradeSucceeded = true;
            options.request.fromDate = dayFromText(args[i + 1]);
            options.request.toDate = dayFromText(args[i + 2]);
            // Steps over both days; the loop's own ++i then moves to the next option.
            i += 2;
        } else if (option == "--failed") {
            options.request.tradeFailed = true;
        } else if (option == "--export" && left >= 1) {
            options.exportFile = args[++i];
        } else if (!option.starts_with("--") && !keywordFile) {
            // Only the first bare argument is taken as the keyword file; a second one falls
            // through to the usage error.
            keywordFile = option;
        } else {
            return std::nullopt;
        }
    }
    if (!fieldGiven || !countGiven || !keywordFile)
        return std::nullopt;
    options.keywordFile = *keywordFile;
    return options;
}

void printRows(const std::vector<AnalysisResultRow> &rows)
{
    std::string text;
    for (const AnalysisResultRow &row : rows) {
        for (int column = 0; column < kResultColumnCount; ++column) {
            if (column > 0)
                text += '\t';
            // terminalLine escapes tabs and line breaks inside a cell, so a row keeps its column
            // count and stays on one line.
            text += terminalLine(row.cell(column));
        }
        text += '\n';
    }
    std::cout << text;
    // Flushed so that the rows are out before the status texts on standard error.
    std::cout.flush();
}

} // namespace

int runStatsCommand(CliContext &context)
{
    auto options = parseOptions(context.args);
    if (!options)
        return kExitUsage;
    KeywordFileText keywords = readKeywordFile(FileIo::pathFromUtf8(options->keywordFile));
    switch (keywords.state) {
    case KeywordFileText::State::Read:
        break;
    case KeywordFileText::State::Missing:
        context.host.message("无法读取文件：" + options->keywordFile, MessageStyle::Ok, kNoticeCaption);
        return kExitFailed;
    case KeywordFileText::State::UnknownEncoding:
        context.host.notice(kUnknownKeywordEncodingMessage);
        return kExitFailed;
    case KeywordFileText::State::NotAFile:
    case KeywordFileText::State::TooLarge:
        context.host.message("无法读取文件：" + options->keywordFile + "：" + keywordFileFault(keywords.state),
                             MessageStyle::Ok, kNoticeCaption);
        return kExitFailed;
    }
    // Reached only in the Read state, as the other cases return.
    options->request.keywords = std::move(keywords.text);
    if (!canStartAnalysis(context.host, options->request))
        return kExitFailed;
    const AnalysisResult result = runAnalysis(context.state.database, context.host, options->request);
    if (!result.ok)
        return kExitFailed;
    printRows(result.rows);
    std::cerr << terminalLine(context.host.statusText(0)) << '\n' << terminalLine(context.host.statusText(1)) << '\n';
    // The rows are already printed here, so a failed export changes the exit code but loses no
    // output.
    if (options->exportFile && !writeAnalysisExport(FileIo::pathFromUtf8(*options->exportFile), result.rows)) {
        context.host.message("导出表格失败！无法写入文件：" + *options->exportFile, MessageStyle::Ok, kNoticeCaption);
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace kelvane
