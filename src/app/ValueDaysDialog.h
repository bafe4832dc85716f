// "设置天数": the days the views of who bought lately count back from today (沉睡客户, 新客户) and the days
// a segment's recent buyers bought within, kept in set.ini (see ValueDays).
#pragma once

#include "state/ValueDays.h"

#include <QDialog>

class QSpinBox;

class ValueDaysDialog : public QDialog {
    Q_OBJECT

public:
    explicit ValueDaysDialog(const kelvane::ValueDays &days, QWidget *parent = nullptr);

    kelvane::ValueDays days() const;
    QSpinBox *dormantBox() const { return dormant_; }
    QSpinBox *freshBox() const { return fresh_; }
    QSpinBox *recentBox() const { return recent_; }

private:
    QSpinBox *dormant_ = nullptr;
    QSpinBox *fresh_ = nullptr;
    QSpinBox *recent_ = nullptr;
};

namespace kelvane {
struct AppState;
class Host;
} // namespace kelvane

// Opens the dialog on the settings and saves what the seller chose; true when they were saved (a set.ini that
// cannot be written is told).
bool editValueDays(kelvane::AppState &state, kelvane::Host &host, QWidget *parent);
