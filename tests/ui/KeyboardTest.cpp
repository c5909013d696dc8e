// The window as a keyboard user meets it: the colour scroll bars' keys, and
// a focus mark on every tab stop that shows where the focus is.
#include "WindowTestSupport.h"

#include "PictureBox.h"
#include "SpriteCanvas.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<frmMain> activeWindow()
{
    auto window = makeWindow();
    window->show();
    QApplication::setActiveWindow(window.get());
    if (!QTest::qWaitForWindowActive(window.get())) throw std::runtime_error("the window never became active");
    return window;
}

TEST(Keyboard, ArrowKeysMoveAColourBarTheWayItReads)
{
    auto window = activeWindow();
    const struct {
        Qt::Key key;
        int from, to;
    } cases[] = {
        {Qt::Key_Right, 100, 101}, {Qt::Key_Up, 100, 101},  {Qt::Key_Left, 100, 99}, {Qt::Key_Down, 100, 99},
        {Qt::Key_PageUp, 100, 101}, {Qt::Key_PageDown, 100, 99},
        {Qt::Key_Home, 100, 0},    {Qt::Key_End, 100, 255}, {Qt::Key_Right, 255, 255}, {Qt::Key_Left, 0, 0},
    };
    for (QScrollBar* bar : {window->hsR, window->hsG, window->hsB})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << bar->objectName().toStdString() << " key " << c.key << " from " << c.from);
            bar->setValue(c.from);
            bar->setFocus();
            QTest::keyClick(bar, c.key);
            EXPECT_EQ(bar->value(), c.to);
        }
    // The change runs the palette editor's handling, as any change of the bar does.
    window->hsG->setValue(128);
    QTest::keyClick(window->hsG, Qt::Key_Right);
    EXPECT_EQ(window->txtG->text(), QStringLiteral("129"));
    EXPECT_EQ(window->core.PaletteRGB[0].G, 129);
}

TEST(Keyboard, TheWheelKeepsItsDirection)
{
    auto window = activeWindow();
    QScrollBar* bar = window->hsR;
    const QPointF at(bar->width() / 2.0, bar->height() / 2.0);
    // A notch towards the user moves a scroll bar on, as in other programs;
    // the step is the bar's large change, 1.
    for (const auto& [delta, to] : {std::pair{-120, 101}, std::pair{120, 99}}) {
        bar->setValue(100);
        QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &wheel);
        EXPECT_EQ(bar->value(), to) << delta;
    }
}

// The window as drawn, and the parts of it a tab stop's mark may change.
struct MarkCase {
    const char* name;
    QWidget* widget;
    QRect markArea;   // in window pixels
    QRect keptClear;  // in window pixels: what the design colours
};

QRect inWindow(frmMain& window, QWidget* widget, QRect rect)
{
    return QRect(widget->mapTo(&window, rect.topLeft()), rect.size());
}

TEST(Keyboard, EveryTabStopShowsAFocusMarkThatMovesNothing)
{
    auto window = activeWindow();
    frmMain& w = *window;
    std::vector<MarkCase> cases;
    // The canvas has no border: its mark lies in a band around it.
    cases.push_back({"picSprite", w.picSprite, inWindow(w, w.picSprite, w.picSprite->rect()).adjusted(-3, -3, 3, 3),
                     inWindow(w, w.picSprite, w.picSprite->rect())});
    std::vector<std::pair<const char*, PictureBox*>> boxes = {{"picForeColor", w.picForeColor}};
    for (int i = 0; i < 4; ++i) boxes.emplace_back("picPallette", w.picPallette[std::size_t(i)]);
    for (const auto& [name, box] : boxes)
        cases.push_back({name, box, inWindow(w, box, box->rect()), inWindow(w, box, box->contentsRect())});
    for (QScrollBar* bar : {w.hsR, w.hsG, w.hsB})
        cases.push_back({"scroll bar", bar, inWindow(w, bar, bar->rect()), QRect()});

    // A key has moved the focus once, as a keyboard user does.
    w.cmdSave->setFocus();
    QTest::keyClick(w.cmdSave, Qt::Key_Tab);
    w.cmdSave->setFocus();
    QTest::qWait(1);

    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QRect> places = [&] {
            QList<QRect> all;
            for (QWidget* child : w.findChildren<QWidget*>()) all << child->geometry();
            return all;
        }();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        c.widget->setFocus(Qt::TabFocusReason);
        QTest::qWait(1);
        ASSERT_TRUE(c.widget->hasFocus());
        const QImage marked = w.grab().toImage();
        w.cmdSave->setFocus(Qt::TabFocusReason);
        QTest::qWait(1);
        const QImage unmarked = w.grab().toImage();

        int changedInMark = 0;
        for (int y = 0; y < marked.height(); ++y)
            for (int x = 0; x < marked.width(); ++x) {
                if (marked.pixel(x, y) == unmarked.pixel(x, y)) continue;
                const QPoint p(x, y);
                // cmdSave's own mark comes and goes in the other image.
                if (inWindow(w, w.cmdSave, w.cmdSave->rect()).contains(p)) continue;
                ASSERT_TRUE(c.markArea.contains(p)) << "pixel " << x << "," << y << " outside the mark changed";
                ASSERT_FALSE(c.keptClear.contains(p)) << "pixel " << x << "," << y << " of the design's colour changed";
                ++changedInMark;
            }
        EXPECT_GT(changedInMark, 2 * (c.markArea.width() + c.markArea.height()) / 3) << "the mark hardly shows";

        QList<QRect> after;
        for (QWidget* child : w.findChildren<QWidget*>()) after << child->geometry();
        EXPECT_EQ(after, places) << "a control moved";
    }
}

}  // namespace
