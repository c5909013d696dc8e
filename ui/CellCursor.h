#pragma once

#include <QPoint>
#include <QWidget>

namespace ui {

// Painting from the keyboard. While the canvas has the focus, the arrow keys
// move a cursor from cell to cell of the 16 x 16 frame, starting on the
// top-left cell, and Space paints the cell under it as a press of the mouse
// there does. The cursor shows from the first arrow key on, and only while
// the canvas has the focus; it lies over the canvas and the grid and is
// never drawn into the canvas's own image.
class CellCursor : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCells = 16;
    static constexpr int kCellSize = 8;

    // Covers the whole of canvas, above everything made on it before.
    explicit CellCursor(QWidget* canvas);

    QPoint cell() const { return cell_; }
    bool shown() const { return moved_ && parentWidget()->hasFocus(); }

signals:
    // A press at (x, y) in the canvas's pixels: the middle of the cell.
    void paintAt(float x, float y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool keyPressed(int key);
    void moveBy(int dx, int dy);
    QRect cellRect() const;

    QPoint cell_{0, 0};
    bool moved_ = false;
};

}  // namespace ui
