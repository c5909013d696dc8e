/*
 * Shortens the smallest scroll bar thumb; other metrics come from the base style.
 */
#include "ui/ScrollBarStyle.h"

namespace ui {

namespace {
// In pixels; a lower limit, not a fixed length.
constexpr int kThumbLength = 8;
}

int ScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_ScrollBarSliderMin) return kThumbLength;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

}  // namespace ui
