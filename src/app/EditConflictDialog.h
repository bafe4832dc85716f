// Shown when a save meets a customer someone else changed since the editor opened: the user's values beside
// the stored ones, the differing rows marked, and a button for each way on.
#pragma once

#include "state/Host.h"

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

class EditConflictDialog : public QDialog {
    Q_OBJECT

public:
    EditConflictDialog(const std::string &text, const std::vector<kelvane::ValueComparison> &values,
                       QWidget *parent = nullptr);

    // What the user chose; going back to the change when the dialog was closed otherwise.
    kelvane::ConflictChoice choice() const { return choice_; }

    QLabel *textLabel() const { return text_; }
    QTableWidget *table() const { return table_; }
    QPushButton *keepMineButton() const { return keepMine_; }
    QPushButton *keepStoredButton() const { return keepStored_; }
    QPushButton *reviewButton() const { return review_; }

private:
    void choose(kelvane::ConflictChoice choice);

    kelvane::ConflictChoice choice_ = kelvane::ConflictChoice::Review;
    QLabel *text_ = nullptr;
    QTableWidget *table_ = nullptr;
    QPushButton *keepMine_ = nullptr;
    QPushButton *keepStored_ = nullptr;
    QPushButton *review_ = nullptr;
};
