// Painting on a screen at twice the scale, where a device pixel is half a
// canvas pixel. The points arrive the way the window system delivers them,
// through the window, so that any rounding on the way would show.
#include "tests/support/window/WindowTestSupport.h"

#include "ui/PictureBox.h"
#include "ui/SpriteCanvas.h"

#include <QCheckBox>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// The scale is read when the application object is made, before main() runs
// the tests; this program always runs at twice the scale.
const bool kTwiceTheScale = qputenv("QT_SCALE_FACTOR", "2");

struct ShownWindow {
    std::unique_ptr<frmMain> window = makeWindow();
    ShownWindow()
    {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) throw std::runtime_error("the window was never shown");
    }
};

// Sends a window-system mouse event at a point of the canvas, in canvas pixels.
void deliver(frmMain& window, QEvent::Type type, QPointF onCanvas, Qt::MouseButton button, Qt::MouseButtons held)
{
    QWindow* handle = window.windowHandle();
    const QPointF local = window.picSprite->mapTo(&window, onCanvas);
    qt_handleMouseEvent(handle, local, handle->mapToGlobal(local), held, button, type, Qt::NoModifier, 0);
    QCoreApplication::processEvents();
}

void click(frmMain& window, QPointF onCanvas)
{
    deliver(window, QEvent::MouseButtonPress, onCanvas, Qt::LeftButton, Qt::LeftButton);
    deliver(window, QEvent::MouseButtonRelease, onCanvas, Qt::LeftButton, Qt::NoButton);
}

// The bytes of the frame that are not zero, as (index, value).
std::vector<std::pair<int, int>> setBytes(const modCore::SpriteFrame& frame)
{
    std::vector<std::pair<int, int>> bytes;
    for (int i = 0; i < 64; ++i)
        if (frame.byte(std::size_t(i)) != 0) bytes.emplace_back(i, frame.byte(std::size_t(i)));
    return bytes;
}

// Canvas pixels that differ from the blank canvas, as a bounding rectangle.
QRect paintedArea(const QImage& image, const QImage& blank)
{
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != blank.pixel(x, y)) area |= QRect(x, y, 1, 1);
    return area;
}

TEST(ScaledScreen, RunsAtTwiceTheScale)
{
    ASSERT_TRUE(kTwiceTheScale);
    EXPECT_EQ(ShownWindow().window->devicePixelRatioF(), 2.0);
}

TEST(ScaledScreen, EveryDevicePixelOfACellPaintsThatCell)
{
    // Device pixel d of the canvas lies at d / 2 canvas pixels.
    const struct {
        QPointF at;
        std::vector<std::pair<int, int>> bytes;
        QRect cell;
    } cases[] = {
        {{7.5, 0.0}, {{0, 0x80}, {1, 0x80}}, {0, 0, 8, 8}},            // last device column of the first cell
        {{8.0, 7.5}, {{0, 0x40}, {1, 0x40}}, {8, 0, 8, 8}},            // first column of the next cell
        {{63.5, 10.0}, {{2, 0x01}, {3, 0x01}}, {56, 8, 8, 8}},         // last column of the left tiles
        {{0.0, 63.5}, {{14, 0x80}, {15, 0x80}}, {0, 56, 8, 8}},        // last row of the top tiles
        {{127.5, 20.0}, {{20, 0x01}, {21, 0x01}}, {120, 16, 8, 8}},  // the canvas's last device column
        {{20.0, 127.5}, {{46, 0x20}, {47, 0x20}}, {16, 120, 8, 8}},    // the canvas's last device row
        {{127.5, 127.5}, {{62, 0x01}, {63, 0x01}}, {120, 120, 8, 8}},  // the last device pixel
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        ShownWindow shown;
        frmMain& window = *shown.window;
        window.picPallette_MouseDown(3, 1, 0, 0.0f, 0.0f);
        const QImage blank = window.picSprite->image();
        click(window, c.at);
        EXPECT_EQ(setBytes(window.core.Sprite), c.bytes);
        EXPECT_EQ(paintedArea(window.picSprite->image(), blank), c.cell);
    }
}

TEST(ScaledScreen, ADragPaintsTheHalfPixelsItPasses)
{
    ShownWindow shown;
    frmMain& window = *shown.window;
    window.picPallette_MouseDown(1, 1, 0, 0.0f, 0.0f);
    deliver(window, QEvent::MouseButtonPress, {7.5, 7.5}, Qt::LeftButton, Qt::LeftButton);
    deliver(window, QEvent::MouseMove, {15.5, 7.5}, Qt::NoButton, Qt::LeftButton);
    deliver(window, QEvent::MouseMove, {127.5, 7.5}, Qt::NoButton, Qt::LeftButton);
    // Past the last device pixel the pointer has left the canvas.
    deliver(window, QEvent::MouseMove, {128.0, 7.5}, Qt::NoButton, Qt::LeftButton);
    deliver(window, QEvent::MouseButtonRelease, {128.0, 7.5}, Qt::LeftButton, Qt::NoButton);
    // Row 0 of the top-left tile, pixels 0 and 1, and of the top-right tile, pixel 7: low plane only.
    EXPECT_EQ(setBytes(window.core.Sprite), (std::vector<std::pair<int, int>>{{0, 0xC0}, {16, 0x01}}));
}

TEST(ScaledScreen, TheShownCanvasFollowsThePaintedCells)
{
    ShownWindow shown;
    frmMain& window = *shown.window;
    window.chkGrid->setChecked(false);
    window.picPallette_MouseDown(2, 1, 0, 0.0f, 0.0f);
    click(window, {127.5, 127.5});
    QTest::qWait(1);
    // The grab has two device pixels to the canvas pixel.
    const QImage shownImage = window.picSprite->grab().toImage();
    ASSERT_EQ(shownImage.size(), QSize(256, 256));
    EXPECT_EQ(shownImage.pixelColor(255, 255), QColor(255, 0, 0));
    EXPECT_EQ(shownImage.pixelColor(240, 240), QColor(255, 0, 0));
    EXPECT_NE(shownImage.pixelColor(239, 239), QColor(255, 0, 0));
}

}  // namespace
