#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

// What a modal message box showed.
struct SeenMessage {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    int buttonCount = 0;
};

// Records every message box that opens while it lives and closes it with OK
// as soon as it is shown. It reacts to the box's show event rather than
// polling, so that the thousands of commands of a random walk stay fast.
class MessageCatcher : public QObject {
public:
    MessageCatcher();
    ~MessageCatcher() override;

    std::vector<SeenMessage> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Runs action; every message box that opens meanwhile is recorded and closed
// with its OK button.
std::vector<SeenMessage> collectMessages(const std::function<void()>& action);
