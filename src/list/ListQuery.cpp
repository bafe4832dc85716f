/*
 * Turns a ListQueryState into the SQL that selects and orders the list's customer ids, with its
 * bound values, and into the captions shown around that list. Nothing here touches the database:
 * ListFill runs the result of buildListQuery and writes the texts to the status bar. The search
 * mode, a plain text, decides everything, so the query, its running text and its result text look
 * it up in the same tables. Conditions on buyers' totals bring their own order, while the others
 * are appended to one base statement and end with orderByClause.
 */
#include "list/ListQuery.h"
#include "store/LinkedKeys.h"
#include "text/TextTrim.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace kelvane {

namespace {

// `field` is at once the search mode and the caption shown to the user; `column` is pasted into
// the SQL as it stands, so it must come from the table below and not from input.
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

// List columns 2..12 and what they sort by: the customer's own column, or a total of its account (none
// counting as nothing).
constexpr const char *kSortColumns[] = {
    "qq",
    "ww",
    "zfb",
    "tel",
    "xm",
    "wx",
    "yn",
    "bs",
    "coalesce((select t.orders from kelvane_totals t where t.ww = main_vexa.ww), 0)",
    "coalesce((select t.spend from kelvane_totals t where t.ww = main_vexa.ww), 0)",
    "coalesce((select t.last_trade from kelvane_totals t where t.ww = main_vexa.ww), '')",
};

// The views of the buyers' totals: the condition on kelvane_totals, and whether it compares with sinceDay.
struct TotalsView {
    const char *mode;
    const char *condition;
    // When set, the condition must hold exactly one placeholder, because buildListQuery binds
    // sinceDay and nothing else.
    bool sinceDay;
};

// addBuyers puts the condition behind an "and", so one that contains an "or" needs its own
// parentheses; without them the right-hand side would also let in totals that have no customer.
constexpr TotalsView kTotalsViews[] = {
    {kSearchModeRepeatBuyers, "orders >= 2", false},
    {kSearchModeDormant, "(last_trade IS NULL OR last_trade < ?)", true},
    {kSearchModeNewCustomers, "first_trade >= ?", true},
};

// The pointer leads into the constant table and stays valid; null means the mode is not a view of
// the totals.
const TotalsView *findTotalsView(std::string_view mode)
{
    for (const TotalsView &view : kTotalsViews) {
        if (mode == view.mode)
            return &view;
    }
    return nullptr;
}

// The buyers whose totals meet `condition`: straight from the totals the biggest spenders first (equal
// spends newest customer first), or in the order of a sort column.
void addBuyers(ListQuery &result, const ListQueryState &query, const std::string &condition)
{
    // The customer column is read as a list id, so totals without a customer have to be left out
    // here.
    const std::string buyers = "select customer from kelvane_totals where customer is not null and " + condition;
    // The sort expressions name columns of main_vexa, so under a sort the buyers become a subquery
    // of that table instead of being read directly.
    if (isSortColumn(query.sortColumn))
        result.sql = "select id from main_vexa where id in (" + buyers + ")" + orderByClause(query);
    else
        result.sql = buyers + " order by spend desc, customer desc";
}

// Leaves its parenthesis open: whoever appends the condition on the orders must also close it.
constexpr const char *kOrdersOfCustomer = " where ww in (select ww from vexa_com where ";

// How many values of an advanced search the status bar lists before it only counts them.
constexpr std::size_t kStatusValueCount = 10;

const FieldColumn *findField(std::string_view name)
{
    for (const auto &field : kFieldColumns) {
        if (name == field.field)
            return &field;
    }
    return nullptr;
}

// Compares single bytes, so a full-width space, which takes several, counts as text.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// An empty line is blank too, since all_of holds for an empty range.
bool isBlankLine(std::string_view line)
{
    return std::all_of(line.begin(), line.end(), isBlank);
}

// The result is bound as a value. An empty keyword gives "%%", which matches every value except
// NULL.
std::string likePattern(const std::string &keyword)
{
    return "%" + keyword + "%";
}

// The fields an advanced search compares each value with: six of the customer, three of its orders.
constexpr int kAdvancedListCount = 9;

// Three values give "(?,?,?)". Zero would give "()", so the caller makes sure there is at least
// one.
std::string placeholderList(std::size_t count)
{
    std::string list = "(";
    for (std::size_t i = 0; i < count; ++i)
        list += i == 0 ? "?" : ",?";
    list += ')';
    return list;
}

// `values` is repeated once for each compared column, and with placeholders each copy needs its
// own bound values. Adding or removing a column here means changing kAdvancedListCount as well.
std::string advancedCondition(const std::string &values)
{
    return " where qq in " + values + " or ww in " + values + " or wx in " + values + " or zfb in " + values +
           " or tel in " + values + " or xm in " + values + " or ww in (select ww from vexa_com where dm in " + values +
           " or ddh in " + values + " or kddh in " + values + ")";
}

// Binds the values directly while the connection's parameter limit allows it, and otherwise has
// them read from a temporary table.
void addAdvancedSearch(ListQuery &result, const std::string &text, int maxParameters)
{
    // Text with no usable line still searches for one empty value, so the IN lists are never
    // empty.
    std::vector<std::string> values = advancedSearchValues(text);
    if (values.empty())
        values.push_back(std::string());
    // Repeated lines change nothing in an IN list; binding each text once keeps big pastes small.
    const std::set<std::string> distinct(values.begin(), values.end());
    // With a limit of 999, 111 distinct values need 111 * 9 = 999 parameters and are still bound;
    // 112 need 1008 and go through the table.
    const long long needed = static_cast<long long>(distinct.size()) * kAdvancedListCount;
    if (needed <= maxParameters) {
        result.sql += advancedCondition(placeholderList(distinct.size()));
        // Each IN list takes the whole set in the same order, so appending the set once per list
        // lines up with the placeholders.
        for (int i = 0; i < kAdvancedListCount; ++i)
            result.params.insert(result.params.end(), distinct.begin(), distinct.end());
        return;
    }
    // The statement works only after the values are stored: readIds fills the table from
    // tableValues before preparing the SQL when this flag is set.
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

// Accepts any column: one outside the sortable range means the list's own order, as the readers
// test it with isSortColumn.
void setSort(ListQueryState &query, int column, bool ascending)
{
    query.sortColumn = column;
    query.sortAscending = ascending;
}

// The id at the end settles ties, so the same data gives the same order each time; readSortedList
// relies on this when it compares the first page with the whole list.
std::string orderByClause(const ListQueryState &query)
{
    if (!isSortColumn(query.sortColumn))
        return " order by id desc";
    // The check above keeps the index inside the table: column 2 takes entry 0, "qq", and column
    // 12 takes entry 10, the last trade.
    const char *column = kSortColumns[query.sortColumn - kFirstSortColumn];
    return std::string(" order by ") + column + (query.sortAscending ? " asc" : " desc") + ",id desc";
}

// ListFill counts all customers for these modes, so valueListStatusText must have a text for each
// of them.
bool isValueList(std::string_view searchMode)
{
    return findTotalsView(searchMode) || findSegment(searchMode) || searchMode == kSearchModeNoOrders;
}

// Customers without orders are left out although they are a value list: they have no totals to be
// ordered by, so they come newest first.
bool listsBySpend(const ListQueryState &query)
{
    return !isSortColumn(query.sortColumn) &&
           (findTotalsView(query.searchMode) != nullptr || findSegment(query.searchMode) != nullptr);
}

std::array<std::string, kCustomerListColumnCount> columnTitles(const ListQueryState &query)
{
    std::array<std::string, kCustomerListColumnCount> titles;
    for (std::size_t i = 0; i < titles.size(); ++i)
        titles[i] = kCustomerListTitles[i];
    // A sort column's number is also its index among the titles.
    if (isSortColumn(query.sortColumn))
        titles[static_cast<std::size_t>(query.sortColumn)] += query.sortAscending ? " ↑" : " ↓";
    return titles;
}

// Keeps the order, repeated lines and blanks within a line; only blank lines are dropped.
// "a\r\n\r\nb" gives "a" and "b".
std::vector<std::string> advancedSearchValues(std::string_view text)
{
    std::vector<std::string> values;
    std::size_t start = 0;
    // Start may equal the size, for an empty text or one ending in a line break; that last pass
    // sees an empty line and drops it.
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

std::string dayCaption(std::string_view day)
{
    // Only a checked day reaches the fixed positions and stoi below, which could throw on other
    // text. "2024-03-05" becomes "2024年3月5日".
    if (!isDayText(day))
        return std::string(day);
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
        // Twelve lines show the first ten and then "（共12行）"; repeated lines are counted too.
        if (values.size() > kStatusValueCount)
            shown += " | …（共" + std::to_string(values.size()) + "行）";
        return "根据" + query.searchMode + "，搜索：" + shown + " 的结果";
    }
    if (query.searchMode == kSearchModeNewBlacklistOrders)
        return "本次导入中有新订单的黑名单客户";
    if (findSegment(query.searchMode))
        return "客户分析：" + query.searchMode;
    if (query.searchMode == kSearchModeLinkedTo)
        return "与 " + query.searchKeyword + " 同一手机号或支付宝的账号";
    if (isSearchField(query.searchMode))
        return "根据" + query.searchMode + "，搜索：" + query.searchKeyword + " 的结果";
    // ListFill then shows the view's own text, except on the program's first fill.
    return std::nullopt;
}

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
    if (mode == kSearchModeNewBlacklistOrders || mode == kSearchModeLinkedTo)
        return kSearchingText;
    if (mode == kSearchModeLinked)
        return "正在查找同一手机号或支付宝的账号，请稍候……";
    return kReadingListText;
}

// Counts accounts, not groups: groups of two and three accounts give 5.
std::string linkedStatusText(std::size_t linked)
{
    return "疑似同一人（同一手机号或支付宝）：共 " + std::to_string(linked) + " 个账号";
}

namespace {

std::string countAndShare(std::size_t listed, std::int64_t allCustomers)
{
    // Without customers the share is 0.0 instead of a division by zero; 25 of 200 give "12.5%".
    const double share =
        allCustomers > 0 ? 100.0 * static_cast<double>(listed) / static_cast<double>(allCustomers) : 0.0;
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.1f%%", share);
    return "：共 " + std::to_string(listed) + " 个，占全部客户的 " + percent;
}

} // namespace

std::string repeatBuyersStatusText(std::size_t repeatBuyers, std::int64_t allCustomers)
{
    return "所有回头客" + countAndShare(repeatBuyers, allCustomers);
}

std::optional<std::string> valueListStatusText(const ListQueryState &query, std::size_t listed,
                                               std::int64_t allCustomers)
{
    const std::string &mode = query.searchMode;
    if (mode == kSearchModeRepeatBuyers)
        return repeatBuyersStatusText(listed, allCustomers);
    if (mode == kSearchModeDormant)
        return "沉睡客户（" + query.sinceDay + " 以来没有交易）" + countAndShare(listed, allCustomers);
    if (mode == kSearchModeNewCustomers)
        return "新客户（" + query.sinceDay + " 以来第一次交易）" + countAndShare(listed, allCustomers);
    if (mode == kSearchModeNoOrders)
        return std::string(kSearchModeNoOrders) + countAndShare(listed, allCustomers);
    if (findSegment(mode))
        return mode + "（" + query.sinceDay + " 以来有交易为近期）" + countAndShare(listed, allCustomers);
    return std::nullopt;
}

// An unknown mode adds no condition and so lists every customer. `averageSpend` matters only to
// segments.
ListQuery buildListQuery(const ListQueryState &query, int maxParameters, double averageSpend)
{
    ListQuery result;
    result.sql = "select id from main_vexa";
    const std::string &mode = query.searchMode;
    if (const TotalsView *view = findTotalsView(mode)) {
        if (view->sinceDay)
            result.params = {query.sinceDay};
        addBuyers(result, query, view->condition);
        return result;
    }
    if (const Segment *segment = findSegment(mode)) {
        addBuyers(result, query, segmentCondition(*segment, query.sinceDay, averageSpend, result.params));
        return result;
    }
    if (mode == kSearchModeNoOrders) {
        // A customer without an account is listed as well, since a NULL never equals an account in
        // the totals.
        result.sql += " where not exists (select 1 from kelvane_totals t where t.ww = main_vexa.ww)";
    } else if (mode == kSearchModeLinked) {
        // The fill reads the groups; see readLinkedCustomers.
        result.linkedAccounts = true;
    } else if (mode == kSearchModeLinkedTo) {
        // Each key of the account's customer found through its index.
        result.sql += " where ww=?1";
        // The numbered ?1 lets one bound value serve every condition. The account itself is
        // matched by name above, so it is listed even when it has no key.
        for (const LinkKind kind : kLinkKinds) {
            result.sql += " or " + linkedKeySql(kind) + " in (select " + linkedKeySql(kind, "c") +
                          " from main_vexa c where c.ww=?1)";
        }
        result.params = {query.searchKeyword};
    } else if (mode == kSearchModeBlacklist) {
        result.sql += " where yn=?";
        result.params = {std::string("true")};
    } else if (mode == kSearchModeWhitelist) {
        // Comparing NULL with <> is not true in SQL, so customers whose mark was never set need
        // the second test.
        result.sql += " where yn<>? or yn is null";
        result.params = {std::string("true")};
    } else if (const FieldColumn *field = findField(mode)) {
        result.sql += field->inOrders ? std::string(kOrdersOfCustomer) + field->column + " like ?)"
                                      : std::string(" where ") + field->column + " like ?";
        result.params = {likePattern(query.searchKeyword)};
    } else if (mode == kSearchModeTradeTime) {
        // Both days included: a trade time on the last day carries its time of day after the date.
        result.sql += std::string(kOrdersOfCustomer) + "addtime between ? and ?)";
        // The bounds compare as text: "2024-03-01" sorts before "2024-03-01 08:00:00", so the
        // first day needs no time of its own.
        result.params = {query.tradeFirstDay, query.tradeLastDay + " 23:59:59"};
    } else if (mode == kSearchModeNewBlacklistOrders) {
        result.sql += " where yn=? and ww in (select ww from vexa_com where id >= ?)";
        // The keyword carries the lowest order id that counts as new, bound as a number to compare
        // with the id column.
        result.params = {std::string("true"),
                         static_cast<std::int64_t>(std::strtoll(query.searchKeyword.c_str(), nullptr, 10))};
    } else if (mode == kSearchModeAdvanced) {
        addAdvancedSearch(result, query.searchKeyword, maxParameters);
    }
    result.sql += orderByClause(query);
    return result;
}

} // namespace kelvane
