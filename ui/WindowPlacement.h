#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window of the given outer size goes on a screen's free area:
// centred each way it fits. Where it is wider (taller) than the area its
// left (top) edge lies on the area's, so that its top-left corner, with the
// title bar and the menus, stays on the screen and can be reached.
QPoint centredPlace(QSize frame, const QRect& available);
