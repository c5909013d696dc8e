#include "ui/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace ui {

namespace {

// The start of a length centred in a room, rounded as QRect::moveCenter
// rounds: both middles are taken as (size - 1) / 2.
int centredStart(int length, int start, int room)
{
    if (length > room) return start;
    return start + (room - 1) / 2 - (length - 1) / 2;
}

}  // namespace

QPoint centredPlace(QSize frame, const QRect& available)
{
    return QPoint(centredStart(frame.width(), available.left(), available.width()),
                  centredStart(frame.height(), available.top(), available.height()));
}

WindowPlacement::WindowPlacement(QWidget* window) : QObject(window), window_(window)
{
    window_->installEventFilter(this);
    centre();
}

void WindowPlacement::centre()
{
    const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // A top-level window's place is that of its frame's top-left corner.
    window_->move(centredPlace(window_->frameGeometry().size(), screen->availableGeometry()));
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    QWindow* handle = window_->windowHandle();
    if (watched == window_ && event->type() == QEvent::Show && handle) {
        handle->installEventFilter(this);
    } else if (watched == handle && event->type() == QEvent::Expose && handle->isExposed()) {
        // Framed by now, where a window manager frames windows at all; the
        // frame's extents are known from here on.
        handle->removeEventFilter(this);
        window_->removeEventFilter(this);
        centre();
    }
    return false;
}

}  // namespace ui
