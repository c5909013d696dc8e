#include "WindowPlacement.h"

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
