// The customer editor's logic: what its boxes show when it opens, and the save in both modes.
#pragma once

#include "list/LinkedAccounts.h"
#include "list/SelectedCustomer.h"

#include <cstdint>

#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

class CustomerDatabase;
class Host;

// The texts of the editor's boxes.
struct EditorForm {
    std::string qq, ww, zfb, tel, xm, wx, address, bs;
    bool blacklisted = false;
    bool noMarketing = false; // "拒收营销"
};

// What the editor works on, copied from the hand-over when it opens, so that the main window picking
// another row cannot change it under an open editor.
struct EditorSession {
    bool modify = false;
    SelectedCustomer customer;
    bool hasOrder = false; // modify mode: the customer has an order whose address the editor shows
    // Modify mode: the values the editor opened with and the newest order then (0 for none). The save
    // stores nothing over a customer or address another program changed since, without the user's say.
    EditorForm shown;
    std::int64_t orderId = 0;
};

struct EditorStart {
    EditorSession session;
    std::string title;
    std::string accountNote; // "必填" or "不推荐改"
    EditorForm form;
    bool addressEditable = false; // only the newest order's address is ever stored
    // Modify mode: the other accounts that share the customer's phone or Alipay account.
    std::vector<LinkedAccount> linkedAccounts;
};

inline constexpr const char *kLinkedAccountsLabel = "同一手机号或支付宝的其他账号：";

inline constexpr const char *kNoAddressText = "没有导入订单是没有地址的";

// What the editor shows when it opens in `editorMode` (kEditorModeAdd or kEditorModeModify) on the picked
// customer (used in modify mode only), with the newest order's address.
EditorStart startEditor(CustomerDatabase &db, std::string_view editorMode, const SelectedCustomer &customer);

inline constexpr const char *kChangedMeanwhileText = "该客户的资料已被其他人修改，请核对后再保存。";

// Checks and stores the form, with the messages of the save; true after "保存成功！" (the editor
// then closes and the list is refilled). When someone else changed the customer or its newest order
// since the editor opened, the user is shown both sides (Host::chooseOnConflict): their own values are
// stored only when they choose so; keeping the stored ones also gives true (nothing is written). Every box is trimmed
// of leading and trailing blanks (the remark keeps its text as typed) and passed through SanitizeText.
bool saveCustomer(CustomerDatabase &db, Host &host, const EditorSession &session, const EditorForm &form);

inline constexpr const char *kChangedByOthersNote = "该客户的资料已被其他人修改。";

// Modify mode: true when the customer or its newest order is no longer as the editor opened it, deleted
// included; false in add mode and when it cannot be read (the save checks again).
bool changedSinceOpened(CustomerDatabase &db, const EditorSession &session);

} // namespace kelvane
