#pragma once

#include <QScrollBar>

namespace ui {

// A colour channel's horizontal scroll bar. Its arrow keys go the way the
// user reads the bar: Right and Up raise the value, Left and Down lower it
// (the toolkit's scroll bar inverts them, to suit its wheel). The wheel keeps
// the toolkit's direction, as in other programs.
class ColourScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit ColourScrollBar(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace ui
