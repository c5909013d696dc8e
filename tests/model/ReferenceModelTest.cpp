/*
 * Checks the reference model against results worked out by hand: number reading, rounding, the
 * offset table, start-up state, pixel bits and the palette controls. Each test that needs an
 * editor builds its own EditorModel, so no state passes between tests. Within a test the order of
 * calls matters, since later expectations build on the sprite bytes, texts and scroll values left
 * by earlier steps.
 */
#include "tests/model/ReferenceModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

// The random walks trust the reference model, so the model is first held to
// cases worked out by hand.
namespace {

using model::EditorModel;

// Differs from the four default colours, so an untouched canvas pixel can be told from a painted
// one.
constexpr model::Colour kBlank = 0x123456;

TEST(ReferenceModel, LeadingNumberReadsSignDigitsFractionAndExponent)
{
    EXPECT_EQ(model::leadingNumber(QStringLiteral("07")), 7.0);
    EXPECT_EQ(model::leadingNumber(QStringLiteral("12.4")), 12.4);
    EXPECT_EQ(model::leadingNumber(QStringLiteral("")), 0.0);
    EXPECT_EQ(model::leadingNumber(QStringLiteral("abc")), 0.0);
    EXPECT_EQ(model::leadingNumber(QStringLiteral(" 1 2\t5")), 125.0);
    EXPECT_EQ(model::leadingNumber(QStringLiteral("-3x")), -3.0);
    EXPECT_EQ(model::leadingNumber(QStringLiteral("+.5")), 0.5);
    EXPECT_EQ(model::leadingNumber(QStringLiteral("5.")), 5.0);
    EXPECT_EQ(model::leadingNumber(QStringLiteral(".")), 0.0);
    EXPECT_EQ(model::leadingNumber(QStringLiteral("2.5e1")), 25.0);
    EXPECT_EQ(model::leadingNumber(QStringLiteral("25E-1")), 2.5);
    EXPECT_EQ(model::leadingNumber(QStringLiteral("1e")), 1.0);
    EXPECT_EQ(model::leadingNumber(QStringLiteral("2E+")), 2.0);
    // The second "e" ends the number, leaving 1e2.
    EXPECT_EQ(model::leadingNumber(QStringLiteral("1e2e3")), 100.0);
    EXPECT_EQ(model::leadingNumber(QStringLiteral("1.2.3")), 1.2);
    EXPECT_EQ(model::leadingNumber(QStringLiteral("0x1F")), 0.0);
    // A no-break space is not one of the skipped blanks. It ends the number before the 5 is
    // reached.
    EXPECT_EQ(model::leadingNumber(QStringLiteral("\u00A05")), 0.0);
    EXPECT_TRUE(std::isinf(model::leadingNumber(QStringLiteral("1e400"))));
    EXPECT_EQ(model::leadingNumber(QStringLiteral("1e-400")), 0.0);
}

TEST(ReferenceModel, ComponentRoundsHalvesToEvenAndStaysInRange)
{
    EXPECT_EQ(model::componentOf(QStringLiteral("12.5")), 12);
    EXPECT_EQ(model::componentOf(QStringLiteral("13.5")), 14);
    EXPECT_EQ(model::componentOf(QStringLiteral("0.5")), 0);
    EXPECT_EQ(model::componentOf(QStringLiteral("254.5")), 254);
    EXPECT_EQ(model::componentOf(QStringLiteral("255.5")), 255);
    EXPECT_EQ(model::componentOf(QStringLiteral("300")), 255);
    EXPECT_EQ(model::componentOf(QStringLiteral("-1")), 0);
    EXPECT_EQ(model::componentOf(QStringLiteral("1e9")), 255);
    // Reads as minus infinity, which must land on the lower bound.
    EXPECT_EQ(model::componentOf(QStringLiteral("-1e400")), 0);
}

TEST(ReferenceModel, OffsetTableKeepsTheCatalogueSpacing)
{
    EXPECT_EQ(model::baseOffset(0), 786432);
    EXPECT_EQ(model::baseOffset(67), 816768);
    // 384 bytes apart (six frames), except at the seven gaps in the ROM's layout.
    const std::map<int, int> gaps = {{2, 576}, {15, 576}, {44, 576}, {24, 768}, {51, 768}, {41, 2688}, {55, 1344}};
    // Key i is the step from entry i - 1 to entry i: 787392 - 786816 = 576 for 2. Sixty steps of
    // 384 plus gaps totalling 7296 make 30336, the distance between the first and last offsets.
    for (int i = 1; i < model::kEntryCount; ++i) {
        const auto gap = gaps.find(i);
        EXPECT_EQ(model::baseOffset(i) - model::baseOffset(i - 1), gap == gaps.end() ? 384 : gap->second) << i;
    }
}

TEST(ReferenceModel, StartUpStateHoldsTheDefaults)
{
    const EditorModel m(kBlank);
    EXPECT_EQ(m.palette, (std::array<model::Colour, 4>{0xFFFFFF, 0x80C0FF, 0x0000FF, 0x000000}));
    EXPECT_EQ(m.swatch, m.palette);
    const std::array<std::array<int, 3>, 4> defaults = {{{255, 255, 255}, {255, 192, 128}, {255, 0, 0}, {0, 0, 0}}};
    EXPECT_EQ(m.paletteRGB, defaults);
    EXPECT_EQ(m.curColor, 0);
    EXPECT_EQ(m.foreColor, 0xFFFFFFu);
    // Scroll values start at 0 and texts empty, so 255 here shows that the constructor ran the
    // swatch selection through the controls.
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(m.text[std::size_t(ch)], QStringLiteral("255"));
        EXPECT_EQ(m.scroll[std::size_t(ch)], 255);
    }
    EXPECT_EQ(m.address, QStringLiteral("0x000000"));
    EXPECT_EQ(m.framePos, QStringLiteral("0/0"));
    EXPECT_EQ(m.entry, -1);
}

TEST(ReferenceModel, PaintingSetsTheTwoPlaneBitsOfOnePixel)
{
    EditorModel m(kBlank);
    m.swatchDown(1, true);
    // Point (70, 20) is cell (8, 2): tile 1, byte 20, top bit. Colour 1 sets the low plane only.
    // The cell starts at canvas column 64, so column 63 must stay blank.
    m.canvasDown(70, 20);
    EXPECT_EQ(m.sprite[20], 0x80);
    EXPECT_EQ(m.sprite[21], 0x00);
    EXPECT_EQ(m.canvas[16 * 128 + 64], 0x80C0FFu);
    EXPECT_EQ(m.canvas[16 * 128 + 63], kBlank);

    m.canvasDown(63, 10);
    EXPECT_EQ(m.sprite[2], 0x01);
    // Cell (7, 8) is the first row of tile 2, which starts at byte 32, and column 7 is the lowest
    // bit.
    m.canvasDown(63.9f, 71.5f);
    EXPECT_EQ(m.sprite[32], 0x01);

    m.swatchDown(3, true);
    m.canvasDown(127, 127);
    EXPECT_EQ(m.sprite[62], 0x01);
    EXPECT_EQ(m.sprite[63], 0x01);
    // 128 is the first coordinate outside. Cutting -0.5 / 8 towards zero would give cell 0, so a
    // missing range check would show up in sprite[0], as would a move painting without a button.
    m.canvasDown(128, 5);
    m.canvasDown(-0.5f, 5);
    m.canvasMove(false, 5, 5);
    EXPECT_EQ(m.sprite[0], 0x00);
}

TEST(ReferenceModel, RowBytesDecodeToColourIndices)
{
    EditorModel m(kBlank);
    // The bits are 00111100 and 01111110. Column 1 has only the second, giving 2; columns 2 to 5
    // have both, giving 3.
    m.sprite[0] = 0x3C;
    m.sprite[1] = 0x7E;
    const int expected[8] = {0, 2, 3, 3, 3, 3, 2, 0};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(m.pixelIndex(x, 0), expected[x]) << x;
}

TEST(ReferenceModel, PaletteEditorFollowsTheWorkedExamples)
{
    EditorModel m(kBlank);
    m.swatchDown(2, true);
    EXPECT_EQ(m.foreColor, 0x0000FFu);
    m.scrollBarSet(1, 128);
    EXPECT_EQ(m.text[1], QStringLiteral("128"));
    EXPECT_EQ(m.paletteRGB[2], (std::array<int, 3>{255, 128, 0}));
    EXPECT_EQ(m.swatch[2], 0x0080FFu);
    // foreColor changes on a swatch press and palette on a frame read, so an edit leaves both
    // alone.
    EXPECT_EQ(m.foreColor, 0x0000FFu);
    EXPECT_EQ(m.palette[2], 0x0000FFu);

    m.userText(0, QStringLiteral("12"));
    m.userText(0, QStringLiteral("07"));
    EXPECT_EQ(m.text[0], QStringLiteral("7"));
    // Rounds to 7, where the scroll value already stands, so nothing rewrites the text.
    m.userText(0, QStringLiteral("7.4"));
    EXPECT_EQ(m.text[0], QStringLiteral("7.4"));
    EXPECT_EQ(m.scroll[0], 7);

    // Blue is 0 for this swatch. Moving it to 40 first makes "abc" a real change to 0, which then
    // replaces the text.
    m.userText(2, QStringLiteral("40"));
    m.userText(2, QStringLiteral("abc"));
    EXPECT_EQ(m.text[2], QStringLiteral("0"));
    m.swatchDown(0, false);
    EXPECT_EQ(m.curColor, 2);
    EXPECT_EQ(m.foreColor, 0x0000FFu);
}

}  // namespace
