/*
 * Turns a ListQueryState into the SELECT over main_vexa behind the customer list, and into the
 * titles and status texts shown with it. buildListQuery picks the WHERE condition by searchMode,
 * adds the bound values in the order of their placeholders and ends with orderByClause. Keywords,
 * days and pasted lines leave here as bound values or table values; the SQL text is put together
 * from constants and the caller's columns. Nothing is kept between calls, so the texts fit the
 * query as long as both are made from the same ListQueryState.
 */
#include "list/ListQuery.h"
#include "text/TextTrim.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace kelvane {

namespace {

// Ties a selector text, which also serves as the searchMode of that search, to its column. The
// texts are compared byte for byte, so one changed here must change in kSearchFields too.
struct FieldColumn {
    const char *field;
    const char *column;
    bool inOrders; // searched among the customer's orders rather than in the customer row
};

constexpr FieldColumn kFieldColumns[] = {
    {"QQ号", "qq", false},     {"淘宝账号", "ww", false}, {"支付宝", "zfb", false}, {"手机", "tel", false},
    {"姓名", "xm", false},     {"微信", "wx", false},     {"备注", "bs", false},    {"购买的店铺", "dm", true},
    {"订单编号", "ddh", true}, {"收货地址", "dz", true},  {"默认物流", "wl", true}, {"快递单号", "kddh", true},
};

// List columns 2..9 and the table columns they sort by.
constexpr const char *kSortColumns[] = {"qq", "ww", "zfb", "tel", "xm", "wx", "yn", "bs"};

// The parenthesis stays open: whoever appends the condition on the orders also closes it.
// Customers and orders are tied by the account in ww.
constexpr const char *kOrdersOfCustomer = " where ww in (select ww from vexa_com where ";

// How many values of an advanced search the status bar lists before it only counts them.
constexpr std::size_t kStatusValueCount = 10;

// The pointer goes into the constant table and stays valid for the whole run; null means that the
// mode is not a field search.
const FieldColumn *findField(std::string_view name)
{
    for (const auto &field : kFieldColumns) {
        if (name == field.field)
            return &field;
    }
    return nullptr;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// An empty line counts as blank too, because all_of holds for an empty range.
bool isBlankLine(std::string_view line)
{
    return std::all_of(line.begin(), line.end(), isBlank);
}

// The percent signs let the keyword match anywhere in the column. The finished pattern is bound as
// a value, not written into the SQL.
std::string likePattern(const std::string &keyword)
{
    return "%" + keyword + "%";
}

// The fields an advanced search compares each value with: six of the customer, three of its orders.
constexpr int kAdvancedListCount = 9;

// A count of 3 gives "(?,?,?)".
std::string placeholderList(std::size_t count)
{
    std::string list = "(";
    for (std::size_t i = 0; i < count; ++i)
        list += i == 0 ? "?" : ",?";
    list += ')';
    return list;
}

// Names `values` nine times, which kAdvancedListCount must match: with placeholders, each mention
// takes its own full set of bound values. The order fields stand inside the subselect, so a match
// there finds the customer through the order's account.
std::string advancedCondition(const std::string &values)
{
    return " where qq in " + values + " or ww in " + values + " or wx in " + values + " or zfb in " + values +
           " or tel in " + values + " or xm in " + values + " or ww in (select ww from vexa_com where dm in " + values +
           " or ddh in " + values + " or kddh in " + values + ")";
}

// Binds the values directly while they fit and turns to the value table otherwise. With a limit of
// 999, 111 distinct lines need 999 parameters and are bound; 112 would need 1008 and go to the
// table.
void addAdvancedSearch(ListQuery &result, const std::string &text, int maxParameters)
{
    std::vector<std::string> values = advancedSearchValues(text);
    // Without a line to search for, one empty text still gives each list a value to compare with.
    if (values.empty())
        values.push_back(std::string());
    // Repeated lines change nothing in an IN list; binding each text once keeps big pastes small.
    const std::set<std::string> distinct(values.begin(), values.end());
    const long long needed = static_cast<long long>(distinct.size()) * kAdvancedListCount;
    if (needed <= maxParameters) {
        result.sql += advancedCondition(placeholderList(distinct.size()));
        // The whole set is appended once for each list, because every question mark takes a
        // parameter of its own.
        for (int i = 0; i < kAdvancedListCount; ++i)
            result.params.insert(result.params.end(), distinct.begin(), distinct.end());
        return;
    }
    // Nothing is bound on this path: the SQL reads kSearchValuesTable, so tableValues must be
    // stored there before the statement runs.
    result.usesValueTable = true;
    result.tableValues.assign(distinct.begin(), distinct.end());
    result.sql += advancedCondition(std::string("(select v from ") + kSearchValuesTable + ")");
}

} // namespace

bool isSearchField(std::string_view name)
{
    return findField(name) != nullptr;
}

bool isSortColumn(int column)
{
    return column >= kFirstSortColumn && column <= kLastSortColumn;
}

void setSort(ListQueryState &query, int column, bool ascending)
{
    query.sortColumn = column;
    query.sortAscending = ascending;
}

std::string orderByClause(const ListQueryState &query)
{
    // The id settles the order of customers with equal values, so they do not change places from
    // one fill to the next.
    if (!isSortColumn(query.sortColumn))
        return " order by id desc";
    // The check above keeps the index within the eight entries: column 2 gives qq, column 9 gives
    // bs.
    const char *column = kSortColumns[query.sortColumn - kFirstSortColumn];
    return std::string(" order by ") + column + (query.sortAscending ? " asc" : " desc") + ",id desc";
}

std::array<std::string, kCustomerListColumnCount> columnTitles(const ListQueryState &query)
{
    std::array<std::string, kCustomerListColumnCount> titles;
    for (std::size_t i = 0; i < titles.size(); ++i)
        titles[i] = kCustomerListTitles[i];
    // A sort column outside 2 to 9, such as the 0 set for the repeat buyers, leaves all titles
    // without an arrow.
    if (isSortColumn(query.sortColumn))
        titles[static_cast<std::size_t>(query.sortColumn)] += query.sortAscending ? " ↑" : " ↓";
    return titles;
}

std::vector<std::string> advancedSearchValues(std::string_view text)
{
    std::vector<std::string> values;
    std::size_t start = 0;
    // After a final line break `start` equals the size; the rest is then an empty line, which is
    // dropped. For "a\r\nb" the first round ends at 1, steps over the LF and goes on at 3; the
    // second ends at 4 and sets `start` to 5, which stops the loop.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (!isBlankLine(line))
            values.emplace_back(line);
        // CR LF, a lone LF and a lone CR all end a line.
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return values;
}

bool isDayText(std::string_view day)
{
    // The length is tested first because the checks after it index up to position 9.
    if (day.size() != 10 || day[4] != '-' || day[7] != '-')
        return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (day[i] < '0' || day[i] > '9')
            return false;
    }
    // Only digits are left at these positions, so stoi cannot throw.
    const int year = std::stoi(std::string(day.substr(0, 4)));
    const int month = std::stoi(std::string(day.substr(5, 2)));
    const int dayOfMonth = std::stoi(std::string(day.substr(8, 2)));
    if (year < 1 || month < 1 || month > 12 || dayOfMonth < 1)
        return false;
    static constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A century is a leap year only when 400 divides it: 2000-02-29 passes, 1900-02-29 does not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days = kDaysInMonth[month - 1] + (month == 2 && leap ? 1 : 0);
    return dayOfMonth <= days;
}

std::string dayCaption(std::string_view day)
{
    // Text that is not a real day comes back unchanged and never reaches stoi.
    if (!isDayText(day))
        return std::string(day);
    // Going through int drops the leading zero, so "03" is shown as 3.
    const int month = std::stoi(std::string(day.substr(5, 2)));
    const int dayOfMonth = std::stoi(std::string(day.substr(8, 2)));
    return std::string(day.substr(0, 4)) + "年" + std::to_string(month) + "月" + std::to_string(dayOfMonth) + "日";
}

std::optional<std::string> searchStatusText(const ListQueryState &query)
{
    if (query.searchMode == kSearchModeTradeTime)
        return "从" + dayCaption(query.tradeFirstDay) + "到" + dayCaption(query.tradeLastDay) + "的客户";
    if (query.searchMode == kSearchModeAdvanced) {
        // The status bar has one line: the pasted lines are shown side by side.
        const auto values = advancedSearchValues(query.searchKeyword);
        std::string shown;
        for (std::size_t i = 0; i < values.size() && i < kStatusValueCount; ++i)
            shown += (i > 0 ? " | " : "") + values[i];
        // The number counts the non-blank lines, repeated ones included: of 12 lines the first ten
        // are shown, followed by " | …（共12行）".
        if (values.size() > kStatusValueCount)
            shown += " | …（共" + std::to_string(values.size()) + "行）";
        return "根据" + query.searchMode + "，搜索：" + shown + " 的结果";
    }
    if (query.searchMode == kSearchModeNewBlacklistOrders)
        return "本次导入中有新订单的黑名单客户";
    if (isSearchField(query.searchMode))
        return "根据" + query.searchMode + "，搜索：" + query.searchKeyword + " 的结果";
    return std::nullopt;
}

// The field table is asked first, as in buildListQuery's field searches; a mode without a text of
// its own, the views included, ends at kReadingListText.
std::string runningQueryText(const ListQueryState &query)
{
    const std::string &mode = query.searchMode;
    if (const FieldColumn *field = findField(mode)) {
        return std::string("正在逐条查看") + (field->inOrders ? "全部订单" : "全部客户") + "的" + field->field +
               "，请稍候……";
    }
    if (mode == kSearchModeTradeTime)
        return "正在逐条查看全部订单的交易时间，请稍候……";
    if (mode == kSearchModeAdvanced)
        return "正在逐条查看全部客户和订单，请稍候……";
    if (mode == kSearchModeNewBlacklistOrders)
        return kSearchingText;
    return kReadingListText;
}

std::string repeatBuyersStatusText(std::size_t repeatBuyers, std::int64_t allCustomers)
{
    // Without customers the share is 0.0 instead of a division by zero; 1 of 3 gives "33.3%".
    const double share =
        allCustomers > 0 ? 100.0 * static_cast<double>(repeatBuyers) / static_cast<double>(allCustomers) : 0.0;
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.1f%%", share);
    return "所有回头客：共 " + std::to_string(repeatBuyers) + " 个，占全部客户的 " + percent;
}

// Starts from every customer and lets the mode narrow the selection; a mode that no branch knows
// adds no condition and so lists them all. `params` must keep the order of the question marks in
// `sql`.
ListQuery buildListQuery(const ListQueryState &query, int maxParameters, std::string_view columns)
{
    ListQuery result;
    result.sql = "select " + std::string(columns) + " from main_vexa";
    const std::string &mode = query.searchMode;
    if (mode == kSearchModeRepeatBuyers) {
        // Every customer, newest first or in the sort in force; the fill keeps the repeat buyers.
        result.repeatBuyers = true;
    } else if (mode == kSearchModeBlacklist) {
        // Only the exact text "true" in yn counts as blacklisted; the whitelist below takes all
        // other customers.
        result.sql += " where yn=?";
        result.params = {std::string("true")};
    } else if (mode == kSearchModeWhitelist) {
        // In SQL a comparison with NULL is never true, so without the second test a customer with
        // no yn would be in neither list.
        result.sql += " where yn<>? or yn is null";
        result.params = {std::string("true")};
    } else if (const FieldColumn *field = findField(mode)) {
        result.sql += field->inOrders ? std::string(kOrdersOfCustomer) + field->column + " like ?)"
                                      : std::string(" where ") + field->column + " like ?";
        result.params = {likePattern(query.searchKeyword)};
    } else if (mode == kSearchModeTradeTime) {
        // Both days included: a trade time on the last day carries its time of day after the date.
        result.sql += std::string(kOrdersOfCustomer) + "addtime between ? and ?)";
        result.params = {query.tradeFirstDay, query.tradeLastDay + " 23:59:59"};
    } else if (mode == kSearchModeNewBlacklistOrders) {
        // The first order id travels as decimal text in searchKeyword. It is bound as an integer
        // so that it compares with id as a number; text that does not start with a number gives 0.
        result.sql += " where yn=? and ww in (select ww from vexa_com where id >= ?)";
        result.params = {std::string("true"),
                         static_cast<std::int64_t>(std::strtoll(query.searchKeyword.c_str(), nullptr, 10))};
    } else if (mode == kSearchModeAdvanced) {
        addAdvancedSearch(result, query.searchKeyword, maxParameters);
    }
    result.sql += orderByClause(query);
    return result;
}

} // namespace kelvane
