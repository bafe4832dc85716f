// Hand-over from the main window to the customer editor and the orders window.
#pragma once

#include <cstdint>
#include <string>

namespace kelvane {

inline constexpr const char *kEditorModeAdd = "新建";
inline constexpr const char *kEditorModeModify = "修改";

struct SelectedCustomer {
    std::int64_t id = 0;
    std::string qq, ww, zfb, tel, xm, wx, bs;
    std::string blacklistCell; // "是" or "-"
    bool noMarketing = false;  // "拒收营销"
};

} // namespace kelvane
