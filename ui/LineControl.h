#pragma once

#include "SpritePalette.h"

#include <QWidget>

// A one-pixel line that is only decoration: the mouse passes through it to
// whatever lies beneath.
class LineControl : public QWidget {
    Q_OBJECT

public:
    LineControl(QWidget* parent, bool vertical, int position, int length, modCore::Colour colour);

    modCore::Colour borderColor() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    modCore::Colour colour_;
};
