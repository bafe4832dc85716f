#include "list/ListFill.h"

#include "store/AppState.h"
#include "store/Host.h"
#include "store/Statement.h"

namespace kelvane {

// First cut: all customers, newest first.
ListFillResult ListFill(AppState& state, Host& host)
{
    ListFillResult result;
    for (int i = 0; i < kCustomerListColumnCount; ++i)
        result.titles[static_cast<std::size_t>(i)] = kCustomerListTitles[static_cast<std::size_t>(i)];
    Statement query(state.database, "select id, qq, ww, zfb, tel, xm, wx, yn, bs from main_vexa order by id desc");
    if (!query.ok()) {
        host.message("记录集没打开！", 0, "提示");
        return result;
    }
    while (query.step() == Statement::Step::Row) {
        result.rows.push_back({query.integer(0), query.text(1), query.text(2), query.text(3), query.text(4),
                               query.text(5), query.text(6), query.text(7), query.text(8)});
    }
    result.ok = true;
    host.setStatusText(1, "当前共有：" + std::to_string(result.rows.size()) + " 个客户");
    return result;
}

} // namespace kelvane
