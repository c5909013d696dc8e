/*
 * Watches the application's events through a filter on qApp, notes a QMessageBox at its show event
 * and queues its dismissal. collectMessages keeps that filter installed just while the action
 * runs.
 */
#include "tests/support/window/MessageCatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPointer>

MessageCatcher::MessageCatcher() { qApp->installEventFilter(this); }

MessageCatcher::~MessageCatcher() { qApp->removeEventFilter(this); }

bool MessageCatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show) return false;
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (!box) return false;
    seen.push_back({box->icon(), box->windowTitle(), box->text(), int(box->buttons().size())});
    // Closed from the box's own event loop, once exec() runs it.
    QPointer<QMessageBox> guard(box);
    QMetaObject::invokeMethod(
        box,
        [guard] {
            if (!guard) return;
            if (QAbstractButton* ok = guard->button(QMessageBox::Ok))
                ok->click();
            else
                guard->reject();
        },
        Qt::QueuedConnection);
    // False lets the show event travel on, so the box opens as it would without the filter.
    return false;
}

std::vector<SeenMessage> collectMessages(const std::function<void()>& action)
{
    MessageCatcher catcher;
    // A box run by exec() holds the action here until the queued click ends its loop.
    action();
    return catcher.seen;
}
