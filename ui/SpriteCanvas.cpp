#include "ui/SpriteCanvas.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
// Before the first frame the canvas shows a neutral grey, so that the white
// grid lines stand out from it.
constexpr modCore::Colour kBlankCanvas = 0x00C0C0C0;
}

SpriteCanvas::SpriteCanvas(QWidget* parent)
    : PictureBox(parent), image_(kSize, kSize, QImage::Format_RGB32)
{
    setFrameStyle(QFrame::NoFrame);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setBackColor(kBlankCanvas);
    image_.fill(toQColor(kBlankCanvas));
    // On a scaled screen the toolkit picks the widget under a press by its
    // position rounded to whole pixels, so a press on the canvas's last half
    // pixel goes to the container. The canvas takes such presses back.
    if (parent) parent->installEventFilter(this);
}

bool SpriteCanvas::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != parentWidget()) return false;
    const QEvent::Type type = event->type();
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    if (!press && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;

    const auto* mouse = static_cast<const QMouseEvent*>(event);
    const QPointF at = mapFrom(window(), mouse->scenePosition());
    if (press) {
        if (!(at.x() >= 0 && at.x() < kSize && at.y() >= 0 && at.y() < kSize)) return false;
        takenFromContainer_ = true;
    } else if (!takenFromContainer_) {
        return false;
    }
    if (type == QEvent::MouseButtonRelease && mouse->buttons() == Qt::NoButton) takenFromContainer_ = false;
    QMouseEvent taken(type, at, mouse->scenePosition(), mouse->globalPosition(), mouse->button(), mouse->buttons(),
                      mouse->modifiers(), mouse->pointingDevice());
    QCoreApplication::sendEvent(this, &taken);
    return true;
}

void SpriteCanvas::fillBox(float x, float y, modCore::Colour colour)
{
    const int left = std::max(0, int(std::floor(x)));
    const int top = std::max(0, int(std::floor(y)));
    const int right = std::min(kSize, int(std::floor(x)) + modCore::kCellSize);
    const int bottom = std::min(kSize, int(std::floor(y)) + modCore::kCellSize);
    if (left >= right || top >= bottom) return;

    const QRgb pixel = modCore::opaqueArgb(colour);
    // bits() detaches the image once for the whole box; scanLine() would
    // check for a shared image on every line.
    uchar* const bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    for (int row = top; row < bottom; ++row) {
        auto* line = reinterpret_cast<QRgb*>(bits + row * stride);
        std::fill(line + left, line + right, pixel);
    }
    requestRepaint(QRect(left, top, right - left, bottom - top));
}

void SpriteCanvas::refresh()
{
    if (wholePending_) return;
    wholePending_ = true;
    update();
}

void SpriteCanvas::requestRepaint(const QRect& box)
{
    // A painted point shows again as its own box. A second box before the
    // next paint (a frame's 256, or several moves between two paints) turns
    // the request into one for the whole canvas: showing all of the 64 KiB
    // image once costs less than merging regions box by box.
    if (wholePending_ || box == pending_) return;
    if (pending_.isNull()) {
        pending_ = box;
        update(box);
        return;
    }
    wholePending_ = true;
    update();
}

void SpriteCanvas::paintEvent(QPaintEvent* event)
{
    pending_ = QRect();
    wholePending_ = false;
    QPainter painter(this);
    const QRect dirty = event->rect();
    painter.drawImage(dirty, image_, dirty);
}

}  // namespace ui
