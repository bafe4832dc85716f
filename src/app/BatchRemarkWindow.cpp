/*
 * A modal dialog that collects one remark for many customers and writes nothing itself. The caller
 * sets the count, runs exec and, once it returns Accepted, fetches the text with remark() while
 * the dialog object still exists.
 */
#include "app/BatchRemarkWindow.h"

#include "customers/BulkCommands.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

BatchRemarkWindow::BatchRemarkWindow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("批量备注"));
    setModal(true);
    // The designed 412 x 259 is the outer size, caption and frame included.
    setFixedSize(404, 229);

    remarkBox_ = new QPlainTextEdit(this);
    remarkBox_->setObjectName(QString::fromUtf8("编辑框1"));
    remarkBox_->setGeometry(7, 8, 392, 176);
    remarkBox_->setTabChangesFocus(true);

    saveButton_ = new QPushButton(QString::fromUtf8("保存"), this);
    saveButton_->setObjectName(QString::fromUtf8("按钮1"));
    saveButton_->setGeometry(160, 187, 88, 32);
    // Accepts without looking at the text, so an empty remark reaches the caller as well.
    connect(saveButton_, &QPushButton::clicked, this, &QDialog::accept);

    // Left of the button, in the strip the designed layout leaves free.
    countLabel_ = new QLabel(this);
    countLabel_->setGeometry(7, 187, 150, 32);
    countLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void BatchRemarkWindow::setCustomerCount(std::size_t count)
{
    countLabel_->setText(QString::fromStdString(kelvane::batchRemarkCountText(count)));
}

std::string BatchRemarkWindow::remark() const
{
    QString text = remarkBox_->toPlainText();
    // toPlainText gives each line break as a single "\n", so the replacement cannot double a "\r":
    // "a\nb" becomes "a\r\nb".
    return text.replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toStdString();
}
