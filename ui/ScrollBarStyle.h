#pragma once

#include <QProxyStyle>

namespace ui {

// The colour scroll bars are only 65 x 9 pixels. The toolkit's own minimum
// thumb length fills most of such a bar, so that its position hardly shows;
// a short thumb makes the value readable at a glance.
class ScrollBarStyle : public QProxyStyle {
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
};

}  // namespace ui
