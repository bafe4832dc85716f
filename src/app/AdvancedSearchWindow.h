// The advanced search: values pasted one per line, of any kind, searched all at once.
#pragma once

#include <QDialog>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;

namespace kelvane {
struct AppState;
class Host;
} // namespace kelvane

class AdvancedSearchWindow : public QDialog {
    Q_OBJECT

public:
    // The box starts with the advanced search in force, so the user can refine it.
    AdvancedSearchWindow(kelvane::AppState &state, kelvane::Host &host, QWidget *parent = nullptr);

    QPlainTextEdit *valuesBox() const { return valuesBox_; }
    QPushButton *searchButton() const { return searchButton_; }
    QPushButton *clearButton() const { return clearButton_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // "立即搜索": the list shows the result and the window closes; an empty box keeps it open.
    void search();

    kelvane::AppState &state_;
    kelvane::Host &host_;
    QGroupBox *group_ = nullptr;
    QPlainTextEdit *valuesBox_ = nullptr;
    QPushButton *searchButton_ = nullptr;
    QPushButton *clearButton_ = nullptr;
    bool placed_ = false;
};
