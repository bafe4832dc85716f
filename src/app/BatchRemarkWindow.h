// "批量备注": the remark to write into every selected customer.
#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class BatchRemarkWindow : public QDialog {
    Q_OBJECT

public:
    explicit BatchRemarkWindow(QWidget *parent = nullptr);

    // The typed remark, line breaks as "\r\n" like every stored remark.
    std::string remark() const;

    // Says beside the button how many customers the remark goes to.
    void setCustomerCount(std::size_t count);

    QPlainTextEdit *remarkBox() const { return remarkBox_; }
    QLabel *countLabel() const { return countLabel_; }
    QPushButton *saveButton() const { return saveButton_; }

private:
    QPlainTextEdit *remarkBox_ = nullptr;
    QPushButton *saveButton_ = nullptr;
    QLabel *countLabel_ = nullptr;
};
