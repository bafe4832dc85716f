#include "app/CustomerEditWindow.h"

#include "list/CurrentCustomer.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "store/OthersCommits.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <span>

namespace {

// The designed 633 x 376 is the outer size; the client area is that less a Windows caption and frame.
constexpr int kWidth = 625;
constexpr int kHeight = 346;
constexpr int kLabelWidth = 84;
// The line of the linked accounts below the designed area, when there are any.
constexpr int kLinkedLineTop = 338;
constexpr int kLinkedLineHeight = 32;
// How many linked accounts the line names before it only counts them.
constexpr std::size_t kLinkedAccountsShown = 5;
// How often an open editor looks whether other programs committed changes.
constexpr int kOthersWatchMs = 1000;

QString qs(const char *text)
{
    return QString::fromUtf8(text);
}

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

// The remark box shows line breaks as "\n"; stored remarks use the Windows "\r\n".
QString remarkForBox(const std::string &stored)
{
    return qs(stored).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

std::string remarkForStore(const QString &typed)
{
    // The reverse of remarkForBox: a stored "a\r\nb" is shown as "a\nb" and comes back as
    // "a\r\nb", so an untouched remark with Windows breaks is saved unchanged.
    QString text = typed;
    return text.replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toStdString();
}

} // namespace

CustomerEditWindow::CustomerEditWindow(kelvane::AppState &state, kelvane::Host &host, std::string_view editorMode,
                                       const kelvane::SelectedCustomer &customer, QWidget *parent)
    : QDialog(parent), state_(state), host_(host)
{
    setModal(true);
    setFixedSize(kWidth, kHeight);
    build();
    // Needs the boxes from build(), and sets session_, whose modify flag is tested next.
    fill(kelvane::startEditor(state_.database, editorMode, customer));
    if (session_.modify) {
        // A colleague's change to this customer shows before the agent saves over it.
        othersMark_ = kelvane::othersCommitsMark(state_.database);
        othersWatch_ = new QTimer(this);
        connect(othersWatch_, &QTimer::timeout, this, &CustomerEditWindow::lookForOthersChange);
        othersWatch_->start(kOthersWatchMs);
    }
}

void CustomerEditWindow::lookForOthersChange()
{
    // Without waiting: nothing while a worker holds the connection, and the next tick looks again.
    const std::optional<kelvane::OthersCommitsMark> mark = kelvane::othersCommitsMark(state_.database);
    if (!mark)
        return;
    const bool othersCommitted = othersMark_ && *othersMark_ != *mark;
    othersMark_ = mark;
    if (!othersCommitted || !kelvane::changedSinceOpened(state_.database, session_))
        return;
    changedNote_->show();
    othersWatch_->stop();
}

void CustomerEditWindow::build()
{
    // A box at its designed place with its label right-aligned just left of it.
    auto labelled = [this](QWidget *box, const char *name, const char *label, QRect place) {
        box->setObjectName(qs(name));
        box->setGeometry(place);
        auto *text = new QLabel(qs(label), this);
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        text->setGeometry(place.left() - kLabelWidth - 4, place.top(), kLabelWidth, 28);
    };
    auto line = [this, &labelled](const char *name, const char *label, QRect place) {
        auto *box = new QLineEdit(this);
        labelled(box, name, label, place);
        return box;
    };
    qqBox_ = line("编辑框1", "ＱＱ号：", QRect(94, 19, 122, 28));
    accountBox_ = line("编辑框2", "淘宝账号：", QRect(94, 52, 162, 28));
    alipayBox_ = line("编辑框3", "支付宝：", QRect(94, 85, 226, 28));
    phoneBox_ = line("编辑框4", "联系电话：", QRect(422, 19, 178, 28));
    nameBox_ = line("编辑框5", "姓名：", QRect(422, 52, 98, 28));
    wechatBox_ = line("编辑框8", "微信：", QRect(422, 85, 178, 28));
    addressBox_ = line("编辑框7", "收货地址：", QRect(94, 123, 506, 28));

    remarkBox_ = new QPlainTextEdit(this);
    labelled(remarkBox_, "编辑框6", "备注：", QRect(94, 161, 506, 104));
    remarkBox_->setTabChangesFocus(true);

    blacklistBox_ = new QCheckBox(qs("是"), this);
    labelled(blacklistBox_, "选择框1", "黑名单：", QRect(94, 272, 40, 32));
    // The buyer wants no marketing: "导出手机号" leaves the number out.
    noMarketingBox_ = new QCheckBox(qs("拒收营销"), this);
    noMarketingBox_->setObjectName(qs("选择框2"));
    noMarketingBox_->setGeometry(150, 272, 100, 32);

    accountNote_ = new QLabel(this);
    accountNote_->setObjectName(qs("透明标签7"));
    accountNote_->setGeometry(263, 52, 72, 28);
    accountNote_->setStyleSheet(QStringLiteral("color: #c00000;"));

    changedNote_ = new QLabel(qs(kelvane::kChangedByOthersNote), this);
    changedNote_->setObjectName(QStringLiteral("changedNote"));
    changedNote_->setGeometry(18, 310, 340, 28);
    changedNote_->setStyleSheet(QStringLiteral("color: #c00000;"));
    changedNote_->hide();

    linkedAccounts_ = new QLabel(this);
    linkedAccounts_->setObjectName(QStringLiteral("linkedAccounts"));
    linkedAccounts_->setGeometry(18, kLinkedLineTop, kWidth - 36, 24);
    linkedAccounts_->setTextFormat(Qt::RichText);
    linkedAccounts_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(linkedAccounts_, &QLabel::linkActivated, this, &CustomerEditWindow::openLinkedAccount);
    linkedAccounts_->hide();

    saveButton_ = new QPushButton(qs("保存"), this);
    saveButton_->setObjectName(qs("按钮1"));
    saveButton_->setGeometry(365, 282, 152, 47);
    saveButton_->setDefault(true);
    connect(saveButton_, &QPushButton::clicked, this, &CustomerEditWindow::save);
}

void CustomerEditWindow::fill(const kelvane::EditorStart &start)
{
    session_ = start.session;
    setWindowTitle(qs(start.title));
    accountNote_->setText(qs(start.accountNote));
    qqBox_->setText(qs(start.form.qq));
    accountBox_->setText(qs(start.form.ww));
    alipayBox_->setText(qs(start.form.zfb));
    phoneBox_->setText(qs(start.form.tel));
    nameBox_->setText(qs(start.form.xm));
    wechatBox_->setText(qs(start.form.wx));
    addressBox_->setText(qs(start.form.address));
    // Only the newest order's address is stored; a box that stores nothing is not offered for typing.
    addressBox_->setReadOnly(!start.addressEditable);
    if (!start.addressEditable)
        addressBox_->setStyleSheet(QStringLiteral("QLineEdit { background: #f0f0f0; color: #707070; }"));
    remarkBox_->setPlainText(remarkForBox(start.form.bs));
    blacklistBox_->setChecked(start.form.blacklisted);
    noMarketingBox_->setChecked(start.form.noMarketing);
    showLinkedAccounts(start.linkedAccounts);
}

void CustomerEditWindow::showLinkedAccounts(const std::vector<kelvane::LinkedAccount> &accounts)
{
    if (accounts.empty())
        return;
    // The accounts come from the marketplace's reports: shown as text, never as markup.
    QString links;
    QStringList all;
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        const kelvane::LinkedAccount &account = accounts[i];
        const QString shown = qs(account.ww).toHtmlEscaped() + (account.blacklisted ? qs("（黑名单）") : QString());
        all << qs(account.ww) + QStringLiteral(" ") + qs(kelvane::linkKindName(account.kind));
        if (i >= kLinkedAccountsShown)
            continue;
        if (i > 0)
            links += qs("、");
        const QString colour = account.blacklisted ? QStringLiteral(" style=\"color:#c00000\"") : QString();
        links += QStringLiteral("<a href=\"%1\"%2>%3</a>").arg(account.id).arg(colour, shown);
    }
    if (accounts.size() > kLinkedAccountsShown)
        links += qs(" 等共 %1 个").arg(accounts.size());
    linkedAccounts_->setText(qs(kelvane::kLinkedAccountsLabel).toHtmlEscaped() + links);
    linkedAccounts_->setToolTip(all.join(QStringLiteral("\n")));
    linkedAccounts_->show();
    setFixedSize(kWidth, kHeight + kLinkedLineHeight);
}

// Each linked account opens in an editor of its own, over this one.
void CustomerEditWindow::openLinkedAccount(const QString &link)
{
    std::vector<kelvane::CustomerRow> rows;
    const std::int64_t id = link.toLongLong();
    if (!kelvane::readCustomersById(state_.database, std::span(&id, 1), rows) || rows.empty()) {
        host_.notice("该客户已不存在。");
        return;
    }
    CustomerEditWindow editor(state_, host_, kelvane::kEditorModeModify, kelvane::selectedCustomerOf(rows.front()),
                              this);
    editor.exec();
}

kelvane::EditorForm CustomerEditWindow::form() const
{
    kelvane::EditorForm form;
    form.qq = qqBox_->text().toStdString();
    form.ww = accountBox_->text().toStdString();
    form.zfb = alipayBox_->text().toStdString();
    form.tel = phoneBox_->text().toStdString();
    form.xm = nameBox_->text().toStdString();
    form.wx = wechatBox_->text().toStdString();
    form.address = session_.hasOrder ? addressBox_->text().toStdString() : std::string();
    form.bs = remarkForStore(remarkBox_->toPlainText());
    form.blacklisted = blacklistBox_->isChecked();
    form.noMarketing = noMarketingBox_->isChecked();
    return form;
}

void CustomerEditWindow::save()
{
    // When saveCustomer returns false the dialog stays open with everything typed still in it.
    if (kelvane::saveCustomer(state_.database, host_, session_, form()))
        accept();
}
