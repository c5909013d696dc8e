// The window on a small screen at a large scale, where it is wider than the
// screen: its top-left corner, with the menus, stays on the screen. The
// screen and the scale are fixed when the application object is made, before
// main() runs the tests, so this program is built once for each screen
// (BRIMVALE_SCREEN_* from CMake), on the headless platform's configured screen.
#include "tests/support/window/WindowTestSupport.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const bool kScreenSet = [] {
    qputenv("QT_SCALE_FACTOR", QByteArray::number(BRIMVALE_SCREEN_SCALE));
    // The toolkit reads the platform's name and options as Latin-1 text, so
    // the configuration is named by a plain relative name: the tests run in
    // the folder that holds it.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + BRIMVALE_SCREEN_CONFIG);
    return true;
}();

TEST(ScreenPlacement, TheScreenIsTheOneConfigured)
{
    ASSERT_TRUE(kScreenSet);
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->devicePixelRatio(), BRIMVALE_SCREEN_SCALE);
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral(BRIMVALE_SCREEN_CONFIG)))
        << "run the tests in the folder that holds " << BRIMVALE_SCREEN_CONFIG;
    // In device pixels, the screen is the one of the configuration, up to
    // the rounding of its size to whole scaled pixels.
    const QSize device = screen->geometry().size() * screen->devicePixelRatio();
    EXPECT_LT(std::abs(device.width() - BRIMVALE_SCREEN_WIDTH), BRIMVALE_SCREEN_SCALE) << device.width();
    EXPECT_LT(std::abs(device.height() - BRIMVALE_SCREEN_HEIGHT), BRIMVALE_SCREEN_SCALE) << device.height();
}

TEST(ScreenPlacement, AWindowWiderThanTheScreenKeepsItsTopLeftCornerOnIt)
{
    auto window = makeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QRect screen = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    ASSERT_GT(frame.width(), screen.width()) << "the case needs a window wider than the screen";
    EXPECT_EQ(frame.left(), screen.left());
    EXPECT_TRUE(screen.contains(frame.topLeft()));
    // Where it fits, up and down, it stays centred, up to the frame that the
    // window system adds once the window is shown.
    const int frameRows = frame.height() - window->height();
    if (frame.height() <= screen.height()) {
        EXPECT_LE(std::abs((frame.top() - screen.top()) - (screen.bottom() - frame.bottom())), frameRows + 1)
            << "frame " << frame.top() << " to " << frame.bottom() << " on " << screen.top() << " to " << screen.bottom();
    }
    // The menu bar's first item, File, is on the screen.
    const QRect file = window->menuBar()->actionGeometry(window->menuBar()->actions().front());
    EXPECT_TRUE(screen.contains(QRect(window->menuBar()->mapToGlobal(file.topLeft()), file.size())));
}

}  // namespace
