// "批量备注": the remark to write into every selected customer.
#pragma once

#include <QDialog>

#include <string>

class QPlainTextEdit;
class QPushButton;

class BatchRemarkWindow : public QDialog {
    Q_OBJECT

public:
    explicit BatchRemarkWindow(QWidget *parent = nullptr);

    // The typed remark, line breaks as "\r\n" like every stored remark.
    std::string remark() const;

    QPlainTextEdit *remarkBox() const { return remarkBox_; }
    QPushButton *saveButton() const { return saveButton_; }

private:
    QPlainTextEdit *remarkBox_ = nullptr;
    QPushButton *saveButton_ = nullptr;
};
