#include "app/AdvancedSearchWindow.h"

#include "app/WindowPlacement.h"
#include "list/ListSearch.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr QSize kOuterSize(415, 303);

} // namespace

AdvancedSearchWindow::AdvancedSearchWindow(kelvane::AppState &state, kelvane::Host &host, QWidget *parent)
    : QDialog(parent), state_(state), host_(host)
{
    setWindowTitle(QStringLiteral("高级搜索"));
    setModal(true);

    group_ = new QGroupBox(QStringLiteral("多条件搜索：（一行一个内容，可以多种类型混搜)"), this);
    group_->setObjectName(QStringLiteral("分组框1"));
    group_->setGeometry(16, 9, 376, 256);

    valuesBox_ = new QPlainTextEdit(group_);
    valuesBox_->setObjectName(QStringLiteral("编辑框1"));
    valuesBox_->setGeometry(8, 23, 360, 184);
    valuesBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    valuesBox_->setLineWrapMode(QPlainTextEdit::NoWrap);
    valuesBox_->setPlainText(QString::fromStdString(kelvane::advancedSearchStartText(state_)));

    searchButton_ = new QPushButton(QStringLiteral("立即搜索"), group_);
    searchButton_->setObjectName(QStringLiteral("按钮1"));
    searchButton_->setGeometry(108, 215, 160, 32);
    searchButton_->setAutoDefault(false);

    clearButton_ = new QPushButton(QStringLiteral("清空"), group_);
    clearButton_->setObjectName(QStringLiteral("按钮2"));
    clearButton_->setGeometry(312, 223, 56, 24);
    clearButton_->setAutoDefault(false);

    connect(searchButton_, &QPushButton::clicked, this, &AdvancedSearchWindow::search);
    connect(clearButton_, &QPushButton::clicked, valuesBox_, &QPlainTextEdit::clear);
    // Until the frame is known, the client area takes the designed outer size.
    resize(kOuterSize);
}

void AdvancedSearchWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (placed_)
        return;
    placed_ = true;
    // The designed size includes the frame, which is known only once the window is on screen.
    const QSize frame = frameGeometry().size() - geometry().size();
    setFixedSize(kOuterSize - frame);
    // Over the main window, as every other window of the program opens.
    placeOverParent(*this);
}

void AdvancedSearchWindow::search()
{
    if (kelvane::startAdvancedSearch(state_, host_, valuesBox_->toPlainText().toStdString()))
        accept();
}
