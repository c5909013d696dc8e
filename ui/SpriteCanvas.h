#pragma once

#include "core/Canvas.h"
#include "ui/PictureBox.h"

#include <QImage>
#include <QRect>

namespace ui {

// The sprite canvas: 128 x 128 screen pixels with no border, drawing into an
// image of its own that is shown again whenever the window repaints.
class SpriteCanvas : public PictureBox, public modCore::Canvas {
    Q_OBJECT

public:
    static constexpr int kSize = 128;

    explicit SpriteCanvas(QWidget* parent = nullptr);

    void fillBox(float x, float y, modCore::Colour colour) override;
    void refresh() override;

    const QImage& image() const { return image_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void requestRepaint(const QRect& box);

    QImage image_;
    // What has been asked to be shown again since the last paint: nothing,
    // one box, or the whole canvas.
    QRect pending_;
    bool wholePending_ = false;
    // A press on the canvas reached its container, and the drag that
    // follows goes there too.
    bool takenFromContainer_ = false;
};

}  // namespace ui
