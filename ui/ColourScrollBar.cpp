/*
 * Turns arrow and page keys into slider actions, so that step sizes and range limits stay those
 * set on the scroll bar.
 */
#include "ui/ColourScrollBar.h"

#include <QKeyEvent>

namespace ui {

ColourScrollBar::ColourScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {}

void ColourScrollBar::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        triggerAction(SliderSingleStepAdd);
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        triggerAction(SliderSingleStepSub);
        break;
    case Qt::Key_PageUp:
        triggerAction(SliderPageStepAdd);
        break;
    case Qt::Key_PageDown:
        triggerAction(SliderPageStepSub);
        break;
    default:
        // Other keys, such as Home and End, keep the base handling, which settles acceptance
        // itself, hence the return.
        QScrollBar::keyPressEvent(event);
        return;
    }
    event->accept();
}

}  // namespace ui
