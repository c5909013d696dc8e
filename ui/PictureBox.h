#pragma once

#include "SpritePalette.h"

#include <QFrame>

// A box filled with a background colour, read and written as 0x00BBGGRR,
// that reports button presses and pointer moves in its own pixel units.
class PictureBox : public QFrame {
    Q_OBJECT

public:
    explicit PictureBox(QWidget* parent = nullptr);

    modCore::Colour backColor() const { return backColor_; }
    void setBackColor(modCore::Colour colour);

signals:
    void mouseDown(int button, int shift, float x, float y);
    void mouseMove(int button, int shift, float x, float y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    modCore::Colour backColor_ = 0;
};

QColor toQColor(modCore::Colour colour);
