// The small window of the "加入官方QQ群" link. Without a web view in this build it hands the link to
// the system browser, says so, and closes itself after three seconds.
#pragma once

#include <QWidget>

#include <string>

class QLabel;
class QTimer;

namespace kelvane {
class Host;
}

class BrowserWindow : public QWidget {
    Q_OBJECT

public:
    // A top-level window without parent that deletes itself when it closes.
    explicit BrowserWindow(kelvane::Host &host);

    // Opens the link and starts the closing timer; when the link cannot be opened the window closes and
    // the message says so.
    void navigate(const std::string &link);

    QLabel *messageLabel() const { return message_; }
    QTimer *closeTimer() const { return timer_; }

private:
    kelvane::Host &host_;
    QLabel *message_ = nullptr;
    QTimer *timer_ = nullptr;
};
