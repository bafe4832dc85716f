// Hands the customer of the list's current row to the customer editor and the orders window.
#pragma once

#include "list/CustomerRow.h"

#include <optional>

namespace kelvane {

struct AppState;
class Host;

// "添加客户": the editor opens for a new customer.
void prepareNewCustomer(AppState &state);

// Fills SelectedCustomer from the current row. A missing row, or a row without a Taobao account,
// holds no customer: "请选择一个客户！" is shown and the result is false.
bool pickCurrentCustomer(AppState &state, Host &host, const std::optional<CustomerRow> &currentRow);

// "修改客户": picks the current row's customer and sets the editor to change it.
bool prepareModifyCustomer(AppState &state, Host &host, const std::optional<CustomerRow> &currentRow);

} // namespace kelvane
