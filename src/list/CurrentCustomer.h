// Hands the customer of the list's current row to the customer editor and the orders window.
#pragma once

#include "list/CustomerRow.h"
#include "list/SelectedCustomer.h"

#include <optional>

namespace kelvane {

class Host;

// The customer of the current row, as the editor ("修改客户") and the orders window ("客户详单") receive
// it. A missing row, or a row without a Taobao account, holds no customer: "请选择一个客户！" is shown
// and nothing is returned.
// A listed customer as the editor and the orders window receive it.
SelectedCustomer selectedCustomerOf(const CustomerRow &row);

std::optional<SelectedCustomer> pickCurrentCustomer(Host &host, const std::optional<CustomerRow> &currentRow);

} // namespace kelvane
