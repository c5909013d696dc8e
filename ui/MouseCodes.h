#pragma once

#include <QMouseEvent>

namespace ui {

// Mouse handlers take the button and modifier codes of the editor's event
// model: buttons left 1, right 2, middle 4 (further buttons 8, 16), and
// modifiers Shift 1, Ctrl 2, Alt 4. A move carries the mask of held buttons.

int buttonCode(Qt::MouseButtons buttons);
int shiftCode(Qt::KeyboardModifiers modifiers);

}  // namespace ui
