#include "app/BrowserWindow.h"

#include "customers/Links.h"
#include "state/Host.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

BrowserWindow::BrowserWindow(kelvane::Host &host) : QWidget(nullptr, Qt::Window), host_(host)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8("加入官方QQ群"));
    // The designed 380 x 250 is the outer size, caption and frame included.
    setFixedSize(372, 220);

    message_ = new QLabel(this);
    message_->setObjectName(QString::fromUtf8("超文本浏览框1"));
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(message_);

    timer_ = new QTimer(this);
    timer_->setObjectName(QString::fromUtf8("时钟1"));
    timer_->setInterval(3000);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &QWidget::close);
}

void BrowserWindow::navigate(const std::string &link)
{
    if (!host_.openWithShell(link)) {
        // Nothing for the window to show: it goes before the message says why, not after it.
        close();
        kelvane::reportUnopenedLink(host_, link);
        return;
    }
    message_->setText(QString::fromUtf8("已在浏览器中打开：\n") + QString::fromStdString(link));
    timer_->start();
}
