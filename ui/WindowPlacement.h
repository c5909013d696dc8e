#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace ui {

// Where a window of the given outer size goes on a screen's free area:
// centred each way it fits. Where it is wider (taller) than the area its
// left (top) edge lies on the area's, so that its top-left corner, with the
// title bar and the menus, stays on the screen and can be reached.
QPoint centredPlace(QSize frame, const QRect& available);

// Puts a top-level window at the centred place of its whole frame on its
// screen now, and again once it is first shown on the screen: a window
// manager frames the window only then, so the first place counts the client
// area and the menu bar alone, and the title bar and borders that come after
// would push it off the centre.
class WindowPlacement : public QObject {
    Q_OBJECT

public:
    explicit WindowPlacement(QWidget* window);

    // The window's frame centred on its screen's free area.
    void centre();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
};

}  // namespace ui
