/*
 * Lets the seller edit three day counts and store them. editValueDays loads the stored counts,
 * runs the dialog modally on them and, only after OK, reads the boxes back through days() and
 * saves the result.
 */
#include "app/ValueDaysDialog.h"

#include "app/WindowPlacement.h"
#include "state/AppState.h"
#include "state/Host.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QString qs(const char *text)
{
    return QString::fromUtf8(text);
}

QSpinBox *daysBox(int value, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    // The range must come before the value: a new QSpinBox stops at 99, so setting 180 first would
    // leave 99. A stored count outside the limits is shown as the nearest limit.
    box->setRange(kelvane::kMinValueDays, kelvane::kMaxValueDays);
    box->setValue(value);
    box->setSuffix(qs(" 天"));
    return box;
}

} // namespace

ValueDaysDialog::ValueDaysDialog(const kelvane::ValueDays &days, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(qs("设置天数"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    dormant_ = daysBox(days.dormant, this);
    fresh_ = daysBox(days.fresh, this);
    recent_ = daysBox(days.recent, this);
    form->addRow(qs("沉睡客户：超过"), dormant_);
    form->addRow(qs("新客户：第一次交易在"), fresh_);
    form->addRow(qs("客户分析的近期：最近下单在"), recent_);
    layout->addLayout(form);
    auto *note = new QLabel(qs("沉睡客户：有订单，但这么多天内没有交易。\n新客户：第一次交易在这么多天内。\n"
                               "客户分析：最近下单在这么多天内的客户算“近期”有交易。"),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    centreOverParent(*this);
}

kelvane::ValueDays ValueDaysDialog::days() const
{
    // Filled by position, so the order must match ValueDays; swapped boxes would still compile,
    // all being int.
    return kelvane::ValueDays{dormant_->value(), fresh_->value(), recent_->value()};
}

bool editValueDays(kelvane::AppState &state, kelvane::Host &host, QWidget *parent)
{
    ValueDaysDialog dialog(kelvane::loadValueDays(state.paths), parent);
    // False covers both a cancel and a failed write; only the failed write raises a notice.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (!kelvane::saveValueDays(state.paths, dialog.days())) {
        host.notice("设置没有保存：无法写入 set.ini。");
        return false;
    }
    return true;
}
