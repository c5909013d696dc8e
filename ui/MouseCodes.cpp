/*
 * Translates Qt's flags into integer masks, testing each flag by itself so that combinations add
 * up: left and right held together give 3.
 */
#include "ui/MouseCodes.h"

namespace ui {

int buttonCode(Qt::MouseButtons buttons)
{
    int code = 0;
    if (buttons & Qt::LeftButton) code |= 1;
    if (buttons & Qt::RightButton) code |= 2;
    if (buttons & Qt::MiddleButton) code |= 4;
    if (buttons & Qt::XButton1) code |= 8;
    if (buttons & Qt::XButton2) code |= 16;
    // Stays 0 when none of the five buttons is set.
    return code;
}

int shiftCode(Qt::KeyboardModifiers modifiers)
{
    int code = 0;
    if (modifiers & Qt::ShiftModifier) code |= 1;
    if (modifiers & Qt::ControlModifier) code |= 2;
    if (modifiers & Qt::AltModifier) code |= 4;
    return code;
}

}  // namespace ui
