/*
 * Opens the customer editor on a picked customer or an empty form, and stores what was typed.
 * startEditor keeps the opening values in the session as `shown`; the save and changedSinceOpened
 * compare the database with them to notice another program's change. saveCustomer cleans the form,
 * checks the rights and runs addCustomer or modifyCustomer, each in its own transaction. On a
 * conflict it reads the stored values, asks the user and may try again, until the save ends some
 * other way.
 */
#include "customers/CustomerEditor.h"

#include "customers/SanitizeText.h"
#include "state/Host.h"
#include "store/CustomerDatabase.h"
#include "store/Statement.h"
#include "store/TablePrivileges.h"
#include "text/CityFromAddress.h"
#include "text/TextTrim.h"

#include <optional>
#include <vector>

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
    // A failed query gives nothing as well, just as an account without orders does, so callers
    // cannot tell the two apart.
    Statement query(db, "SELECT id, dz FROM vexa_com WHERE ww=? ORDER BY addtime DESC, id DESC LIMIT 1");
    if (!query.bind({account}) || query.step() != Statement::Step::Row)
        return std::nullopt;
    return NewestOrder{query.integer(0), query.text(1)};
}

// Gives the form as it will be stored. Blanks at both ends, the full-width space included, are cut
// before SanitizeText runs; the remark skips the cut so that its layout stays as typed.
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
    result.noMarketing = form.noMarketing;
    return result;
}

// The blacklist column yn holds the words "true" and "false", unlike the marketing mark, which is
// empty when off.
std::string flagOf(const EditorForm &form)
{
    return form.blacklisted ? "true" : "false";
}

// The mark "拒收营销": "true", or nothing as a customer that never had it holds.
SqlValue markOf(const EditorForm &form)
{
    return form.noMarketing ? SqlValue(std::string("true")) : SqlValue(nullptr);
}

// Shared by reading and writing: from readStored, Saved means only that the customer was read.
enum class SaveOutcome { Saved, Exists, Gone, AccountTaken, ChangedMeanwhile, Failed };

SaveOutcome addCustomer(CustomerDatabase &db, const EditorForm &form)
{
    // The check and the insert in one transaction: an import cannot add the account in between.
    Transaction transaction(db);
    if (!transaction.active())
        return SaveOutcome::Failed;
    // The account is the key that orders are linked by, so a second customer with the same one is
    // refused here. Returning before the commit leaves the table as it was.
    Statement existing(db, "SELECT id FROM main_vexa WHERE ww=?");
    if (existing.hasRow({form.ww}))
        return SaveOutcome::Exists;
    // The form's address is not stored: addresses belong to orders, and a new customer is added
    // without one.
    if (!db.execute("INSERT INTO main_vexa (qq, ww, zfb, tel, xm, wx, yn, bs, jsyx) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {form.qq, form.ww, form.zfb, form.tel, form.xm, form.wx, flagOf(form), form.bs, markOf(form)}))
        return SaveOutcome::Failed;
    return transaction.commit() ? SaveOutcome::Saved : SaveOutcome::Failed;
}

// The customer as stored now, with its newest order's address in `address`; `orderId` 0 when it has none.
struct StoredCustomer {
    EditorForm form;
    std::int64_t orderId = 0;
};

// Fills `stored` with the customer and its newest order as they are in the database now. Gone
// means the query ran and found no such id; Failed means it could not be read.
SaveOutcome readStored(CustomerDatabase &db, std::int64_t id, StoredCustomer &stored)
{
    Statement query(db, "SELECT qq, ww, zfb, tel, xm, wx, yn, bs, jsyx FROM main_vexa WHERE id=?");
    if (!query.bind({id}))
        return SaveOutcome::Failed;
    const Statement::Step found = query.step();
    if (found != Statement::Step::Row)
        return found == Statement::Step::Done ? SaveOutcome::Gone : SaveOutcome::Failed;
    // The values follow the field order of EditorForm, not that of the query: the empty one is the
    // address, filled in below, and the remark (column 7) comes before the flag (column 6).
    stored.form = {
        query.text(0), query.text(1),           query.text(2),          query.text(3), query.text(4), query.text(5), {},
        query.text(7), query.text(6) == "true", query.text(8) == "true"};
    // Ends this query before newestOrder starts another on the same connection.
    query.reset();
    stored.orderId = 0;
    if (const auto order = newestOrder(db, stored.form.ww)) {
        stored.orderId = order->id;
        stored.form.address = order->dz;
    }
    return SaveOutcome::Saved;
}

// Compares each box, both flags and the newest order with what the session remembers. A newer
// order counts as a change even when its address is the same, because the save would write to the
// order in the session.
bool unchangedSinceShown(const StoredCustomer &stored, const EditorSession &session)
{
    const EditorForm &now = stored.form;
    const EditorForm &shown = session.shown;
    const bool customerSame = now.qq == shown.qq && now.ww == shown.ww && now.zfb == shown.zfb &&
                              now.tel == shown.tel && now.xm == shown.xm && now.wx == shown.wx && now.bs == shown.bs &&
                              now.blacklisted == shown.blacklisted && now.noMarketing == shown.noMarketing;
    // Without an order there is no stored address to compare, so the address is left out.
    return customerSame && stored.orderId == session.orderId && (stored.orderId == 0 || now.address == shown.address);
}

// Replaces the customer's values, provided that it is still as `session.shown` has it. Each early
// return leaves before the commit, so a customer is never stored with only part of its changes.
// Besides Saved it can give Gone, AccountTaken, ChangedMeanwhile or Failed, and saveCustomer acts
// on each.
SaveOutcome modifyCustomer(CustomerDatabase &db, const EditorSession &session, const EditorForm &form)
{
    // All or nothing: the customer, its orders' account and the newest order's address.
    Transaction transaction(db);
    if (!transaction.active())
        return SaveOutcome::Failed;
    const std::int64_t id = session.customer.id;
    StoredCustomer stored;
    if (const SaveOutcome read = readStored(db, id, stored); read != SaveOutcome::Saved)
        return read;
    if (!unchangedSinceShown(stored, session))
        return SaveOutcome::ChangedMeanwhile;
    const std::string &oldAccount = stored.form.ww;

    // The check for another owner and the move of the orders are needed only when the account
    // differs, for example "a1" changed to "a2".
    const bool accountChanged = oldAccount != form.ww;
    // Two customers with one account would be merged into one, losing the other, by the list's clean-up.
    Statement taken(db, "SELECT id FROM main_vexa WHERE ww=? AND id<>?");
    if (accountChanged && taken.hasRow({form.ww, id}))
        return SaveOutcome::AccountTaken;

    // The values read above are part of the update's condition, so a change another program commits in
    // between (on a server, whose rows are not locked by a read) leaves no row to update.
    const EditorForm &shown = session.shown;
    // coalesce makes NULL equal to empty text, as the shown values are plain strings: a customer
    // whose qq is NULL was shown as "" and must still match. The flags are compared as 1 or 0, so
    // NULL and "false" both count as off.
    if (!db.execute("UPDATE main_vexa SET qq=?, ww=?, zfb=?, tel=?, xm=?, wx=?, yn=?, bs=?, jsyx=? WHERE id=? AND "
                    "coalesce(qq,'')=? AND coalesce(ww,'')=? AND coalesce(zfb,'')=? AND coalesce(tel,'')=? AND "
                    "coalesce(xm,'')=? AND coalesce(wx,'')=? AND coalesce(bs,'')=? AND "
                    "CASE WHEN yn='true' THEN 1 ELSE 0 END=? AND CASE WHEN jsyx='true' THEN 1 ELSE 0 END=?",
                    {form.qq, form.ww, form.zfb, form.tel, form.xm, form.wx, flagOf(form), form.bs, markOf(form), id,
                     shown.qq, shown.ww, shown.zfb, shown.tel, shown.xm, shown.wx, shown.bs,
                     std::int64_t{shown.blacklisted ? 1 : 0}, std::int64_t{shown.noMarketing ? 1 : 0}}))
        return SaveOutcome::Failed;
    // No row updated means that the condition above no longer held, which is a conflict for the
    // user to settle and not a database failure.
    if (db.changes() != 1)
        return SaveOutcome::ChangedMeanwhile;
    // Orders are linked by the account only: they follow it, or they would lose their customer.
    if (accountChanged && !db.execute("UPDATE vexa_com SET ww=? WHERE ww=?", {form.ww, oldAccount}))
        return SaveOutcome::Failed;
    if (session.orderId != 0) {
        // The city column cz is derived from the address, so both are written together. The old
        // address in the condition guards the order as the shown values guard the customer.
        if (!db.execute("UPDATE vexa_com SET dz=?, cz=? WHERE id=? AND coalesce(dz,'')=?",
                        {form.address, CityFromAddress(form.address), session.orderId, shown.address}))
            return SaveOutcome::Failed;
        if (db.changes() != 1)
            return SaveOutcome::ChangedMeanwhile;
    }
    return transaction.commit() ? SaveOutcome::Saved : SaveOutcome::Failed;
}

std::string flagText(bool blacklisted)
{
    return blacklisted ? "是" : "否";
}

// The user's values beside the stored ones, as the editor labels them.
std::vector<ValueComparison> comparison(const EditorForm &mine, const StoredCustomer &stored)
{
    const EditorForm &now = stored.form;
    std::vector<ValueComparison> values = {{"ＱＱ号", mine.qq, now.qq},   {"淘宝账号", mine.ww, now.ww},
                                           {"支付宝", mine.zfb, now.zfb}, {"联系电话", mine.tel, now.tel},
                                           {"姓名", mine.xm, now.xm},     {"微信", mine.wx, now.wx}};
    // The address is listed only when an order is there to hold it.
    if (stored.orderId != 0)
        values.push_back({"收货地址", mine.address, now.address});
    values.push_back({"备注", mine.bs, now.bs});
    values.push_back({"黑名单", flagText(mine.blacklisted), flagText(now.blacklisted)});
    values.push_back({"拒收营销", flagText(mine.noMarketing), flagText(now.noMarketing)});
    return values;
}

} // namespace

// Any mode other than kEditorModeModify opens as an add: the session then keeps no customer, and
// the address box shows only a note.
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
    // Taken from the customer as it was picked, without reading it again. If it has changed in the
    // database since, the save finds the difference and asks.
    start.form = {customer.qq,
                  customer.ww,
                  customer.zfb,
                  customer.tel,
                  customer.xm,
                  customer.wx,
                  {},
                  customer.bs,
                  customer.blacklistCell == "是",
                  customer.noMarketing};
    // Without an order the address stays empty and locked and orderId stays 0, which makes the
    // save leave vexa_com.dz alone.
    if (const auto order = newestOrder(db, customer.ww)) {
        start.session.hasOrder = true;
        start.form.address = order->dz;
        start.addressEditable = true;
        start.session.orderId = order->id;
    }
    // Must come after the address is filled in: this copy is what later checks compare against,
    // and without the address each customer with an order would look changed.
    start.session.shown = start.form;
    // When the linked accounts cannot be read the list stays empty and the editor opens all the
    // same.
    if (auto linked = accountsLinkedTo(db, customer.id))
        start.linkedAccounts = std::move(*linked);
    return start;
}

bool changedSinceOpened(CustomerDatabase &db, const EditorSession &session)
{
    if (!session.modify)
        return false;
    // Held until the return, so that it covers both queries of readStored.
    const auto held = db.lock();
    StoredCustomer stored;
    const SaveOutcome read = readStored(db, session.customer.id, stored);
    if (read == SaveOutcome::Gone)
        return true;
    return read == SaveOutcome::Saved && !unchangedSinceShown(stored, session);
}

bool saveCustomer(CustomerDatabase &db, Host &host, const EditorSession &opened, const EditorForm &typed)
{
    // Cleaned before the check below, so an account made up only of blanks counts as empty.
    const EditorForm form = cleaned(typed);
    if (form.ww.empty()) {
        // A customer without an account could never be told apart from another: refuse it.
        host.notice("淘宝账号不能为空！");
        return false;
    }
    const TablePrivileges rights = tablePrivileges(db);
    if (!(opened.modify ? rights.change : rights.add)) {
        host.notice(opened.modify ? kNoChangeRightText : kNoAddRightText);
        return false;
    }
    // A copy, because choosing to keep one's own values moves the starting point of the
    // comparison.
    EditorSession session = opened;
    SaveOutcome outcome = session.modify ? modifyCustomer(db, session, form) : addCustomer(db, form);
    // Runs again when yet another change lands while the user is choosing. Say the phone was shown
    // as 1 and is now 2: keeping one's own makes 2 the expected value, and if it has become 3 by
    // then, modifyCustomer reports a conflict once more and the user is asked about 3.
    while (outcome == SaveOutcome::ChangedMeanwhile) {
        StoredCustomer stored;
        {
            // One read transaction for the customer and its newest order; the block ends it before
            // the question, which may stay open for long.
            const ReadTransaction reading(db);
            outcome = readStored(db, session.customer.id, stored);
        }
        // The customer was deleted or could not be read, so there is nothing to compare; the
        // switch below tells the user.
        if (outcome != SaveOutcome::Saved)
            break;
        switch (host.chooseOnConflict(kChangedMeanwhileText, comparison(form, stored))) {
        case ConflictChoice::KeepMine:
            // The user has seen what is stored now: their values go over that, and over nothing newer.
            session.shown = stored.form;
            session.orderId = stored.orderId;
            outcome = modifyCustomer(db, session, form);
            break;
        case ConflictChoice::KeepStored:
            // Nothing is written, but the list may still show the old values, so it is refilled.
            host.requestListFill();
            return true;
        case ConflictChoice::Review:
            // False keeps the editor open with the typed values. The caller's session is
            // unchanged, so the next save meets the same conflict and asks again.
            return false;
        }
    }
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
    // The loop above ends only with another outcome, so in practice just Failed gets here.
    case SaveOutcome::ChangedMeanwhile:
    case SaveOutcome::Failed:
        break;
    }
    host.notice(kSaveFailed);
    return false;
}

} // namespace kelvane
