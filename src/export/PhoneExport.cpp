/*
 * Turns the customers of the filled list into a text file of distinct mobile numbers. The ids are
 * read in pages, and each customer found either yields a number or raises one counter of those
 * left out. Repeated numbers are then dropped, the rest is written in one go, and the counters
 * become the closing message. Nothing is written until every page has been read, so a database
 * failure leaves the chosen file untouched.
 */
#include "export/PhoneExport.h"

#include "export/CustomerTableExport.h"
#include "list/CustomerRow.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "state/ProgressReport.h"
#include "state/RememberedFolder.h"
#include "store/disk/ReplacingFile.h"

#include <algorithm>
#include <numeric>
#include <span>

namespace kelvane {

namespace {

constexpr std::size_t kPageRows = 1000;
// The spaces and hyphens a number may be written with: ASCII, the ideographic space and the full-width hyphen.
constexpr std::string_view kSeparators[] = {" ", "\t", "-", "\xE3\x80\x80", "\xEF\xBC\x8D"};
constexpr std::string_view kStars[] = {"*", "\xEF\xBC\x8A"};

// Compares whole marks at each position, since some are several bytes long, and copies a byte only
// when none matches: "138-0000 0000" becomes "13800000000".
std::string withoutSeparators(std::string_view tel)
{
    std::string kept;
    std::size_t i = 0;
    while (i < tel.size()) {
        bool separator = false;
        for (const std::string_view mark : kSeparators) {
            if (tel.substr(i).starts_with(mark)) {
                i += mark.size();
                separator = true;
                break;
            }
        }
        if (!separator)
            kept += tel[i++];
    }
    return kept;
}

// True for empty text as well, so the caller has to check the length itself.
bool allDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

enum class Left { No, Blacklisted, Refusing, Masked, Unusable };

// The first reason that applies wins, so a blacklisted customer with a masked number counts as
// blacklisted only. The star test must come before campaignPhone, which refuses "138****1234" too
// and would have it counted as unusable.
Left whyLeftOut(const CustomerRow &row)
{
    if (row.blacklisted())
        return Left::Blacklisted;
    if (row.refusesMarketing())
        return Left::Refusing;
    if (isMaskedPhone(row.tel))
        return Left::Masked;
    return campaignPhone(row.tel) ? Left::No : Left::Unusable;
}

// The numbers of the customers, in list order; each customer left out counted for why.
std::optional<std::vector<std::uint64_t>> readNumbers(CustomerDatabase &db, Host &host,
                                                      const std::vector<std::int64_t> &ids, PhoneExportCounts &counts)
{
    std::vector<std::uint64_t> numbers;
    std::vector<CustomerRow> page;
    ProgressReport progress(host, ids.size());
    for (std::size_t first = 0; first < ids.size(); first += kPageRows) {
        const std::size_t count = std::min(kPageRows, ids.size() - first);
        // One failed page discards the numbers gathered so far, so a partial list is never taken
        // for a complete one.
        if (!readCustomersById(db, std::span(ids.data() + first, count), page))
            return std::nullopt;
        for (const CustomerRow &row : page) {
            switch (whyLeftOut(row)) {
            case Left::No:
                // Left::No guarantees that campaignPhone has a value here. Its 11 digits fit 64
                // bits, and as the first is 1, no leading zero is lost when the number is turned
                // back into text.
                numbers.push_back(std::stoull(*campaignPhone(row.tel)));
                break;
            case Left::Blacklisted:
                ++counts.blacklisted;
                break;
            case Left::Refusing:
                ++counts.refusing;
                break;
            case Left::Masked:
                ++counts.masked;
                break;
            case Left::Unusable:
                ++counts.unusable;
                break;
            }
        }
        // Progress counts ids asked for, not rows returned, so it reaches the total even when some
        // customers have been deleted.
        progress.done(first + count);
    }
    return numbers;
}

// Each number once, where it first comes.
std::vector<std::uint64_t> firstOfEach(const std::vector<std::uint64_t> &numbers)
{
    std::vector<std::uint32_t> order(numbers.size());
    std::iota(order.begin(), order.end(), 0u);
    // Sorts positions instead of numbers; being stable, it puts the earliest position first among
    // equals. For 139, 138, 139 the order is 1, 0, 2: positions 1 and 0 are kept, 2 is dropped,
    // and the result is 139, 138.
    std::stable_sort(order.begin(), order.end(),
                     [&numbers](std::uint32_t a, std::uint32_t b) { return numbers[a] < numbers[b]; });
    std::vector<bool> keep(numbers.size(), false);
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || numbers[order[i]] != numbers[order[i - 1]])
            keep[order[i]] = true;
    }
    std::vector<std::uint64_t> kept;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (keep[i])
            kept.push_back(numbers[i]);
    }
    return kept;
}

void addPart(std::string &text, std::size_t count, const std::string &words)
{
    if (count > 0)
        text += "\r\n" + std::to_string(count) + words;
}

} // namespace

// Separators go first, so that the prefix and length tests see the bare number: "+86
// 138-0000-0000" gives "13800000000". A bare 86 is taken off only at 13 characters, the length of
// the prefix plus a full number.
std::optional<std::string> campaignPhone(std::string_view tel)
{
    std::string number = withoutSeparators(tel);
    if (number.starts_with("+86"))
        number.erase(0, 3);
    else if (number.size() == 13 && number.starts_with("86"))
        number.erase(0, 2);
    // The length test stands first because it keeps number[0] from being read on an empty string
    // and allDigits from accepting one.
    if (number.size() != 11 || number[0] != '1' || !allDigits(number))
        return std::nullopt;
    return number;
}

bool isMaskedPhone(std::string_view tel)
{
    return std::any_of(std::begin(kStars), std::end(kStars),
                       [tel](std::string_view star) { return tel.find(star) != std::string_view::npos; });
}

std::string phoneExportResultText(const PhoneExportCounts &counts)
{
    std::string text = "导出手机号成功：共 " + std::to_string(counts.written) + " 个手机号。";
    addPart(text, counts.blacklisted, " 个黑名单客户的手机号没有导出。");
    addPart(text, counts.refusing, " 个拒收营销的客户的手机号没有导出。");
    addPart(text, counts.masked, " 个手机号中间是星号（如 138****1234），无法使用，没有导出。");
    addPart(text, counts.unusable, " 个客户没有可用的手机号（11 位、以 1 开头）。");
    addPart(text, counts.repeated, " 个客户的手机号与前面的客户相同，只导出了一次。");
    return text;
}

std::optional<PhoneExportCounts> writeCampaignPhones(CustomerDatabase &db, Host &host,
                                                     const std::vector<std::int64_t> &ids,
                                                     const std::filesystem::path &file)
{
    PhoneExportCounts counts;
    const auto numbers = readNumbers(db, host, ids, counts);
    if (!numbers) {
        host.message(std::string(kExportFailedMessage) + "数据库读取失败。", MessageStyle::Ok | MessageStyle::IconError,
                     kNoticeCaption);
        return std::nullopt;
    }
    const std::vector<std::uint64_t> kept = firstOfEach(*numbers);
    counts.written = kept.size();
    // Every customer read ends up in exactly one counter: with three usable numbers, two of them
    // equal, written is 2 and repeated is 1.
    counts.repeated = numbers->size() - kept.size();
    std::string text;
    for (const std::uint64_t number : kept)
        text += std::to_string(number) + "\r\n";
    // With no usable number the text is empty, yet the file is still written and the message
    // reports 0.
    if (const std::string failure = writeReplacing(file, text, NewFileAccess::Private); !failure.empty()) {
        host.message(std::string(kExportFailedMessage) + failure + "。", MessageStyle::Ok | MessageStyle::IconError,
                     kNoticeCaption);
        return std::nullopt;
    }
    host.message(phoneExportResultText(counts), MessageStyle::Ok, kExportDoneCaption);
    return counts;
}

PhoneExport exportCampaignPhones(AppState &state, Host &host, const std::filesystem::path &file)
{
    PhoneExport result;
    result.fill = ListFill(state, host);
    // The ids are used only after a successful fill. The fill is returned even if the export then
    // fails, leaving just the counts empty.
    if (result.fill.ok)
        result.counts = writeCampaignPhones(state.database, host, *result.fill.ids, file);
    return result;
}

PhoneExport runPhoneExport(AppState &state, Host &host)
{
    FileDialogRequest request;
    request.title = kPhoneExportDialogTitle;
    request.filter = "*.txt|*.txt";
    request.defaultExtension = ".txt";
    request.initialFolder = rememberedFolder(state.paths);
    request.initialName = "手机号.txt";
    const auto chosen = host.saveFileDialog(request);
    if (!chosen || chosen->empty())
        return {};
    // Done before the export, so the choice is remembered even when the export fails.
    rememberFile(state.paths, *chosen);
    return exportCampaignPhones(state, host, *chosen);
}

} // namespace kelvane
