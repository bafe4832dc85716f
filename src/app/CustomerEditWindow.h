// The dialog in which a customer is typed in or changed: "添加新客户" or "修改客户：… 的信息".
#pragma once

#include "customers/CustomerEditor.h"
#include "store/OthersCommits.h"

#include <QDialog>

#include <cstdint>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace kelvane {
struct AppState;
class Host;
} // namespace kelvane

class CustomerEditWindow : public QDialog {
    Q_OBJECT

public:
    // Opens in `editorMode` (kelvane::kEditorModeAdd or kEditorModeModify) on the picked customer, which
    // is used in modify mode only.
    CustomerEditWindow(kelvane::AppState &state, kelvane::Host &host, std::string_view editorMode,
                       const kelvane::SelectedCustomer &customer, QWidget *parent = nullptr);

    QLineEdit *qqBox() const { return qqBox_; }
    QLineEdit *accountBox() const { return accountBox_; }
    QLineEdit *phoneBox() const { return phoneBox_; }
    QLineEdit *addressBox() const { return addressBox_; }
    QPlainTextEdit *remarkBox() const { return remarkBox_; }
    QCheckBox *blacklistBox() const { return blacklistBox_; }
    QCheckBox *noMarketingBox() const { return noMarketingBox_; }
    QLabel *accountNote() const { return accountNote_; }
    // Shown once another program changed the customer while the editor is open.
    QLabel *changedNote() const { return changedNote_; }
    // "同一手机号或支付宝的其他账号：" with a link to each; hidden when there is none.
    QLabel *linkedAccounts() const { return linkedAccounts_; }
    QPushButton *saveButton() const { return saveButton_; }

private:
    void build();
    void fill(const kelvane::EditorStart &start);
    void save();
    void lookForOthersChange();
    void showLinkedAccounts(const std::vector<kelvane::LinkedAccount> &accounts);
    void openLinkedAccount(const QString &link);
    kelvane::EditorForm form() const;

    kelvane::AppState &state_;
    kelvane::Host &host_;
    kelvane::EditorSession session_;

    QLineEdit *qqBox_ = nullptr;
    QLineEdit *accountBox_ = nullptr;
    QLineEdit *alipayBox_ = nullptr;
    QLineEdit *phoneBox_ = nullptr;
    QLineEdit *nameBox_ = nullptr;
    QLineEdit *wechatBox_ = nullptr;
    QLineEdit *addressBox_ = nullptr;
    QPlainTextEdit *remarkBox_ = nullptr;
    QCheckBox *blacklistBox_ = nullptr;
    QCheckBox *noMarketingBox_ = nullptr;
    QLabel *accountNote_ = nullptr;
    QLabel *changedNote_ = nullptr;
    QLabel *linkedAccounts_ = nullptr;
    QTimer *othersWatch_ = nullptr;
    std::optional<kelvane::OthersCommitsMark> othersMark_;
    QPushButton *saveButton_ = nullptr;
};
