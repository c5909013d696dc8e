#include "PictureBox.h"

#include "MouseCodes.h"

#include <QMouseEvent>
#include <QPainter>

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

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    emit mouseDown(buttonCode(event->button()), shiftCode(event->modifiers()), float(at.x()), float(at.y()));
}

void PictureBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    emit mouseMove(buttonCode(event->buttons()), shiftCode(event->modifiers()), float(at.x()), float(at.y()));
}
