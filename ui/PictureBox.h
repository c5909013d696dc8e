#pragma once

#include "core/SpritePalette.h"

#include <QFrame>

namespace ui {

// A box filled with a background colour, read and written as 0x00BBGGRR,
// that reports button presses and pointer moves in its own pixel units, at
// the exact place of the pointer on any screen scale, and Space or Enter
// pressed while it has the focus.
class PictureBox : public QFrame {
    Q_OBJECT

public:
    explicit PictureBox(QWidget* parent = nullptr);

    modCore::Colour backColor() const { return backColor_; }
    void setBackColor(modCore::Colour colour);

signals:
    void mouseDown(int button, int shift, float x, float y);
    void mouseMove(int button, int shift, float x, float y);
    void activated();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The pointer's place in this box's pixels, fractions included.
    QPointF exactPosition(const QMouseEvent* event) const;

    modCore::Colour backColor_ = 0;
};

QColor toQColor(modCore::Colour colour);

}  // namespace ui
