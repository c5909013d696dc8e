#include "LineControl.h"

#include "PictureBox.h"

#include <QPainter>

LineControl::LineControl(QWidget* parent, bool vertical, int position, int length, modCore::Colour colour)
    : QWidget(parent), colour_(colour)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    if (vertical)
        setGeometry(position, 0, 1, length);
    else
        setGeometry(0, position, length, 1);
}

void LineControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(colour_));
}
