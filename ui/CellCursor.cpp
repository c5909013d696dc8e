/*
 * Turns key events that an event filter sees on the canvas into cursor steps or a paintAt signal,
 * and draws the cursor on an overlay of its own. The filter hands unmodified keys to keyPressed,
 * which changes cell_ and moved_ through moveBy; paintEvent reads both through cellRect and shown.
 */
#include "ui/CellCursor.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>

namespace ui {

CellCursor::CellCursor(QWidget* canvas) : QWidget(canvas)
{
    setObjectName(QStringLiteral("cellCursor"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(canvas->rect());
    canvas->installEventFilter(this);
}

bool CellCursor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != parentWidget()) return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // As on a swatch, only the plain keys act (the keypad's arrows too).
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        // True consumes the key, so the canvas doesn't handle it as well; any other key returns
        // false and goes on to the canvas.
        return keyPressed(key->key());
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // shown() depends on the focus, so the cell must be repainted to draw or erase the cursor.
        if (moved_) update(cellRect());
        return false;
    default: return false;
    }
}

bool CellCursor::keyPressed(int key)
{
    switch (key) {
    case Qt::Key_Left: moveBy(-1, 0); return true;
    case Qt::Key_Right: moveBy(1, 0); return true;
    case Qt::Key_Up: moveBy(0, -1); return true;
    case Qt::Key_Down: moveBy(0, 1); return true;
    case Qt::Key_Space:
        // Adding half a cell gives the middle: cell (3, 2) sends (28, 20).
        emit paintAt(float(cell_.x() * kCellSize + kCellSize / 2), float(cell_.y() * kCellSize + kCellSize / 2));
        return true;
    default: return false;
    }
}

void CellCursor::moveBy(int dx, int dy)
{
    // Taken before cell_ changes, so that the old ring is erased too. At an edge the clamp keeps
    // the cell in place, but the key still sets moved_ and shows the cursor.
    const QRect before = cellRect();
    cell_ = QPoint(std::clamp(cell_.x() + dx, 0, kCells - 1), std::clamp(cell_.y() + dy, 0, kCells - 1));
    moved_ = true;
    update(before);
    update(cellRect());
}

QRect CellCursor::cellRect() const
{
    return QRect(cell_.x() * kCellSize, cell_.y() * kCellSize, kCellSize, kCellSize);
}

void CellCursor::paintEvent(QPaintEvent*)
{
    if (!shown()) return;
    // A black line on the cell's edge and a white one inside it: one of the
    // two stands out against any colour of the cell and the grid.
    QPainter painter(this);
    const QRect cell = cellRect();
    const QRegion outer = QRegion(cell).subtracted(cell.adjusted(1, 1, -1, -1));
    const QRegion inner = QRegion(cell.adjusted(1, 1, -1, -1)).subtracted(cell.adjusted(2, 2, -2, -2));
    for (const QRect& r : outer) painter.fillRect(r, Qt::black);
    for (const QRect& r : inner) painter.fillRect(r, Qt::white);
}

}  // namespace ui
