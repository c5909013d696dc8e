#pragma once

#include "WindowTestSupport.h"

#include <QObject>

#include <vector>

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
