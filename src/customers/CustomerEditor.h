// The customer editor's logic: what its boxes show when it opens, and the save in both modes.
#pragma once

#include "list/SelectedCustomer.h"

#include <string>
#include <string_view>

namespace kelvane {

class CustomerDatabase;
class Host;

// The texts of the editor's boxes.
struct EditorForm {
    std::string qq, ww, zfb, tel, xm, wx, address, bs;
    bool blacklisted = false;
};

// What the editor works on, copied from the hand-over when it opens, so that the main window picking
// another row cannot change it under an open editor.
struct EditorSession {
    bool modify = false;
    SelectedCustomer customer;
    bool hasOrder = false; // modify mode: the customer has an order whose address the editor shows
};

struct EditorStart {
    EditorSession session;
    std::string title;
    std::string accountNote; // "必填" or "不推荐改"
    EditorForm form;
    bool addressEditable = false; // only the newest order's address is ever stored
};

inline constexpr const char *kNoAddressText = "没有导入订单是没有地址的";

// What the editor shows when it opens in `editorMode` (kEditorModeAdd or kEditorModeModify) on the picked
// customer (used in modify mode only), with the newest order's address.
EditorStart startEditor(CustomerDatabase &db, std::string_view editorMode, const SelectedCustomer &customer);

// Checks and stores the form, with the messages of the save; true after "保存成功！" (the editor
// then closes and the list is refilled). Every box is trimmed of leading and trailing blanks
// (the remark keeps its text as typed) and passed through SanitizeText.
bool saveCustomer(CustomerDatabase &db, Host &host, const EditorSession &session, const EditorForm &form);

} // namespace kelvane
