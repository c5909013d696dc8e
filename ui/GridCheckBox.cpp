/*
 * Paints the check box through the current style with the focus flag removed.
 */
#include "ui/GridCheckBox.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace ui {

GridCheckBox::GridCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

void GridCheckBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Only this local option loses the flag; the widget's real focus stays.
    option.state &= ~QStyle::State_HasFocus;
    painter.drawControl(QStyle::CE_CheckBox, option);
}

}  // namespace ui
