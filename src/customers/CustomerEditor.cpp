#include "customers/CustomerEditor.h"

#include "customers/SanitizeText.h"
#include "state/Host.h"
#include "store/CustomerDatabase.h"
#include "store/Statement.h"
#include "text/CityFromAddress.h"
#include "text/TextTrim.h"

#include <optional>

namespace kelvane {

namespace {

constexpr const char *kSaveFailed = "保存失败，请检查输入的内容再重试！";

struct NewestOrder {
    std::int64_t id = 0;
    std::string dz;
};

// The order whose trade time is the latest; among equal times the one stored last.
std::optional<NewestOrder> newestOrder(CustomerDatabase &db, const std::string &account)
{
    Statement query(db, "SELECT id, dz FROM vexa_com WHERE ww=? ORDER BY addtime DESC, id DESC LIMIT 1");
    if (!query.bind({account}) || query.step() != Statement::Step::Row)
        return std::nullopt;
    return NewestOrder{query.integer(0), query.text(1)};
}

EditorForm cleaned(const EditorForm &form)
{
    auto clean = [](const std::string &text) {
        return SanitizeText(std::string(trimView(text, kAsciiBlanks, IdeographicSpace::Cut)));
    };
    EditorForm result;
    result.qq = clean(form.qq);
    result.ww = clean(form.ww);
    result.zfb = clean(form.zfb);
    result.tel = clean(form.tel);
    result.xm = clean(form.xm);
    result.wx = clean(form.wx);
    result.address = clean(form.address);
    result.bs = SanitizeText(form.bs);
    result.blacklisted = form.blacklisted;
    return result;
}

std::string flagOf(const EditorForm &form)
{
    return form.blacklisted ? "true" : "false";
}

enum class SaveOutcome { Saved, Exists, Gone, AccountTaken, Failed };

SaveOutcome addCustomer(CustomerDatabase &db, const EditorForm &form)
{
    // The check and the insert in one transaction: an import cannot add the account in between.
    Transaction transaction(db);
    if (!transaction.active())
        return SaveOutcome::Failed;
    Statement existing(db, "SELECT id FROM main_vexa WHERE ww=?");
    if (existing.hasRow({form.ww}))
        return SaveOutcome::Exists;
    if (!db.execute("INSERT INTO main_vexa (qq, ww, zfb, tel, xm, wx, yn, bs) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    {form.qq, form.ww, form.zfb, form.tel, form.xm, form.wx, flagOf(form), form.bs}))
        return SaveOutcome::Failed;
    return transaction.commit() ? SaveOutcome::Saved : SaveOutcome::Failed;
}

SaveOutcome modifyCustomer(CustomerDatabase &db, std::int64_t id, const EditorForm &form)
{
    // All or nothing: the customer, its orders' account and the newest order's address.
    Transaction transaction(db);
    if (!transaction.active())
        return SaveOutcome::Failed;
    Statement stored(db, "SELECT ww FROM main_vexa WHERE id=?");
    if (!stored.bind({id}))
        return SaveOutcome::Failed;
    const Statement::Step found = stored.step();
    if (found != Statement::Step::Row)
        return found == Statement::Step::Done ? SaveOutcome::Gone : SaveOutcome::Failed;
    const std::string oldAccount = stored.text(0);
    stored.reset();

    const bool accountChanged = oldAccount != form.ww;
    // Two customers with one account would be merged into one, losing the other, by the list's clean-up.
    Statement taken(db, "SELECT id FROM main_vexa WHERE ww=? AND id<>?");
    if (accountChanged && taken.hasRow({form.ww, id}))
        return SaveOutcome::AccountTaken;

    if (!db.execute("UPDATE main_vexa SET qq=?, ww=?, zfb=?, tel=?, xm=?, wx=?, yn=?, bs=? WHERE id=?",
                    {form.qq, form.ww, form.zfb, form.tel, form.xm, form.wx, flagOf(form), form.bs, id}))
        return SaveOutcome::Failed;
    // Orders are linked by the account only: they follow it, or they would lose their customer.
    if (accountChanged && !db.execute("UPDATE vexa_com SET ww=? WHERE ww=?", {form.ww, oldAccount}))
        return SaveOutcome::Failed;
    if (const auto order = newestOrder(db, form.ww)) {
        if (!db.execute("UPDATE vexa_com SET dz=?, cz=? WHERE id=?",
                        {form.address, CityFromAddress(form.address), order->id}))
            return SaveOutcome::Failed;
    }
    return transaction.commit() ? SaveOutcome::Saved : SaveOutcome::Failed;
}

} // namespace

EditorStart startEditor(CustomerDatabase &db, std::string_view editorMode, const SelectedCustomer &customer)
{
    EditorStart start;
    start.session.modify = editorMode == kEditorModeModify;
    if (start.session.modify)
        start.session.customer = customer;
    if (!start.session.modify) {
        start.title = "添加新客户";
        start.accountNote = "必填";
        start.form.address = kNoAddressText;
        return start;
    }
    start.title = "修改客户：" + customer.ww + " 的信息";
    start.accountNote = "不推荐改";
    start.form = {customer.qq,  customer.ww, customer.zfb,
                  customer.tel, customer.xm, customer.wx,
                  {},           customer.bs, customer.blacklistCell == "是"};
    if (const auto order = newestOrder(db, customer.ww)) {
        start.session.hasOrder = true;
        start.form.address = order->dz;
        start.addressEditable = true;
    }
    return start;
}

bool saveCustomer(CustomerDatabase &db, Host &host, const EditorSession &session, const EditorForm &typed)
{
    const EditorForm form = cleaned(typed);
    if (form.ww.empty()) {
        // A customer without an account could never be told apart from another: refuse it.
        host.notice("淘宝账号不能为空！");
        return false;
    }
    const SaveOutcome outcome = session.modify ? modifyCustomer(db, session.customer.id, form) : addCustomer(db, form);
    switch (outcome) {
    case SaveOutcome::Saved:
        host.notice("保存成功！");
        host.requestListFill();
        return true;
    case SaveOutcome::Exists:
        host.notice("该客户已存在！请勿重复添加！");
        return false;
    case SaveOutcome::Gone:
        host.notice("该客户已不存在！");
        return false;
    case SaveOutcome::AccountTaken:
        host.notice("该淘宝账号已属于另一个客户！");
        return false;
    case SaveOutcome::Failed:
        break;
    }
    host.notice(kSaveFailed);
    return false;
}

} // namespace kelvane
