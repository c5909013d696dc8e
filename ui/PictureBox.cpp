#include "ui/PictureBox.h"

#include "ui/MouseCodes.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace ui {

QColor toQColor(modCore::Colour colour)
{
    return QColor::fromRgb(modCore::opaqueArgb(colour));
}

PictureBox::PictureBox(QWidget* parent) : QFrame(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void PictureBox::setBackColor(modCore::Colour colour)
{
    if (colour == backColor_) return;
    backColor_ = colour;
    update();
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.fillRect(contentsRect(), toQColor(backColor_));
    }
    QFrame::paintEvent(event);
}

QPointF PictureBox::exactPosition(const QMouseEvent* event) const
{
    // On its way from the window to a widget the toolkit rounds the position
    // to whole pixels; the position in the window keeps the fraction that a
    // scaled screen gives. An event sent straight to the widget carries its
    // position as it was made, and the window's position then equals it.
    const QPointF inWindow = mapFrom(window(), event->scenePosition());
    const QPointF given = event->position();
    const bool rounded = std::abs(inWindow.x() - given.x()) <= 0.5 && std::abs(inWindow.y() - given.y()) <= 0.5;
    return rounded ? inWindow : given;
}

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    const QPointF at = exactPosition(event);
    emit mouseDown(buttonCode(event->button()), shiftCode(event->modifiers()), float(at.x()), float(at.y()));
}

void PictureBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = exactPosition(event);
    emit mouseMove(buttonCode(event->buttons()), shiftCode(event->modifiers()), float(at.x()), float(at.y()));
}

void PictureBox::keyPressEvent(QKeyEvent* event)
{
    // Held down, a key repeats; the box acts once for each press.
    const int key = event->key();
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        if (!event->isAutoRepeat()) emit activated();
        return;
    }
    QFrame::keyPressEvent(event);
}

}  // namespace ui
