#include "tests/support/window/WindowTestSupport.h"

#include "ui/PictureBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <vector>

namespace {

QRect thumbRect(const QScrollBar* bar)
{
    return scrollBarPart(bar, QStyle::SC_ScrollBarSlider);
}

// A drag of the thumb with the left button held: pressed at the thumb's
// centre, moved by the given horizontal steps, one mouse event a step.
// After every step the thumb must stay under the pointer and the box, the
// palette entry and the swatch must show where it lies.
void dragThumb(frmMain& window, QScrollBar* bar, QLineEdit* box, const std::vector<int>& steps)
{
    const QPoint start = thumbRect(bar).center();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, start);
    QPoint at = start;
    for (int step : steps) {
        const int before = bar->value();
        at += QPoint(step, 0);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), bar->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bar, &move);

        const int value = bar->value();
        EXPECT_EQ(bar->sliderPosition(), value);
        // On these short bars a pixel is worth several values, so every step
        // of the pointer moves the value its way, and the thumb's centre
        // stays within a pixel of the pointer that grabbed it there.
        EXPECT_EQ(value > before, step > 0) << "a step of " << step << " from " << before << " gave " << value;
        EXPECT_NE(value, before) << "a step of " << step << " from " << before << " was lost";
        EXPECT_LE(std::abs(thumbRect(bar).center().x() - at.x()), 1)
            << "the thumb at " << value << " is centred on " << thumbRect(bar).center().x() << ", the pointer at "
            << at.x();
        EXPECT_EQ(box->text(), QString::number(value));
        EXPECT_EQ(window.core.PaletteRGB[window.core.CurColor].R, value);
        EXPECT_EQ(window.picPallette[window.core.CurColor]->backColor(), modCore::colourFromRGB(std::uint32_t(value), 0, 0));
    }
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
}

// Boxes whose text is not the plain decimal form of the value they hold:
// the first step of a drag rewrites them, and that rewrite must not pull
// the thumb back to the old value.
struct Start {
    const char* text;
    int red;
};
constexpr Start kStarts[] = {{"12.4", 12}, {"012", 12}, {"", 0}};

void PrintTo(const Start& start, std::ostream* out) { *out << '"' << start.text << "\" at " << start.red; }

class ThumbDrag : public ::testing::TestWithParam<Start> {
protected:
    void SetUp() override
    {
        window = makeWindow();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QTest::mouseClick(window->picPallette[3], Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
        const Start start = GetParam();
        window->hsR->setValue(start.red);
        // The whole text at once, as a paste over a selection: it leaves the
        // value as it was, so the box keeps it as typed.
        window->txtR->selectAll();
        window->txtR->insert(QString::fromLatin1(start.text));
        ASSERT_EQ(window->txtR->text(), QString::fromLatin1(start.text));
        ASSERT_EQ(window->hsR->value(), start.red);
    }

    std::unique_ptr<frmMain> window;
};

TEST_P(ThumbDrag, OneStepMovesTheThumbAtOnce)
{
    dragThumb(*window, window->hsR, window->txtR, {3});
    EXPECT_GT(window->hsR->value(), GetParam().red);
    EXPECT_EQ(window->txtR->text(), QString::number(window->hsR->value()));
}

TEST_P(ThumbDrag, SlowDragFollowsFromTheFirstPixel)
{
    dragThumb(*window, window->hsR, window->txtR, std::vector<int>(12, 1));
    EXPECT_GT(window->hsR->value(), GetParam().red);
    // And back again, pixel by pixel.
    dragThumb(*window, window->hsR, window->txtR, std::vector<int>(12, -1));
    EXPECT_EQ(window->txtR->text(), QString::number(window->hsR->value()));
}

INSTANTIATE_TEST_SUITE_P(BoxTexts, ThumbDrag, ::testing::ValuesIn(kStarts), [](const auto& info) {
    const std::string text = info.param.text;
    return text == "12.4" ? std::string("Fraction") : text == "012" ? std::string("LeadingZero") : std::string("Empty");
});

}  // namespace
