/*
 * Checks reading, writing and recognising through kActPalette on tables of 768 bytes, which are
 * 256 triples, and of 772, which add a colour count and a transparent index. fourColourTable
 * builds the longer form, and its arguments put other values in those last four bytes. With its
 * defaults it is both an input for reading and the expected output of writing.
 */
#include "formats/palette/ActPalette.h"
#include "tests/formats/PaletteTestBytes.h"

#include <gtest/gtest.h>

namespace {

using formats::argb;
using formats::palette::kActPalette;
using namespace paletteTest;

// Four colours in the 772-byte form: the triples, black for the other 252,
// the count 4 and no transparent index.
Bytes fourColourTable(unsigned countHigh = 0x00, unsigned countLow = 0x04, unsigned transparentHigh = 0xFF,
                      unsigned transparentLow = 0xFF)
{
    Bytes file = {0xE0, 0xF8, 0xD0, 0x88, 0xC0, 0x70, 0x34, 0x68, 0x56, 0x08, 0x18, 0x20};
    file.resize(768, 0x00);
    // Both numbers are big-endian, at bytes 768 and 770: 0x01, 0x00 is a count of 256, and 0xFF,
    // 0xFF is 65535, no transparent index.
    for (const unsigned byte : {countHigh, countLow, transparentHigh, transparentLow}) {
        file.push_back(static_cast<std::uint8_t>(byte));
    }
    return file;
}

const std::vector<formats::Argb> kFour = {argb(0xE0, 0xF8, 0xD0), argb(0x88, 0xC0, 0x70), argb(0x34, 0x68, 0x56),
                                          argb(0x08, 0x18, 0x20)};

TEST(ActPalette, TheCountedFormGivesAsManyColoursAsItsCountEachAtItsByte)
{
    const auto read = kActPalette.read(fourColourTable());
    ASSERT_TRUE(read.ok()) << read.refusal.where << ": " << read.refusal.why;
    EXPECT_EQ(coloursOf(read), kFour);
    EXPECT_EQ(originsOf(read), (std::vector<std::string>{"byte 0", "byte 3", "byte 6", "byte 9"}));
}

TEST(ActPalette, TheUncountedFormGivesAll256Colours)
{
    Bytes file(768, 0x00);
    file[765] = 0x12;
    file[766] = 0x34;
    file[767] = 0x56;
    const auto read = kActPalette.read(file);
    ASSERT_TRUE(read.ok()) << read.refusal.why;
    ASSERT_EQ(read.entries.size(), 256u);
    // Entry 255 starts at 255 * 3 = 765, the last triple of the table.
    EXPECT_EQ(read.entries[255].colour, argb(0x12, 0x34, 0x56));
    EXPECT_EQ(read.entries[255].origin, "byte 765");
    EXPECT_EQ(read.entries[0].colour, argb(0, 0, 0));
}

TEST(ActPalette, ATransparentIndexWithinTheCountAndAFullCountAreRead)
{
    // Index 3 is the highest that 4 colours allow, and 255 below is the highest for 256.
    EXPECT_TRUE(kActPalette.read(fourColourTable(0x00, 0x04, 0x00, 0x03)).ok());
    const auto full = kActPalette.read(fourColourTable(0x01, 0x00, 0x00, 0xFF));
    ASSERT_TRUE(full.ok()) << full.refusal.why;
    EXPECT_EQ(full.entries.size(), 256u);
}

TEST(ActPalette, WritesTheCountedFormWithNoTransparentIndex)
{
    const std::vector<std::string> names(4);
    // Neither the names nor the title show in the expected bytes, and the unused colours are
    // black.
    EXPECT_EQ(kActPalette.write(kFour, names, "title"), fourColourTable());
}

TEST(ActPalette, MalformedTablesAreRefusedWithTheirPlace)
{
    // A file that is too short is refused at its end, and another wrong size at the last valid
    // size it passed: 770 bytes gives 768 and 775 gives 772. The last two cases set the index
    // equal to the count, one past the highest index.
    const std::vector<RefusedFile> cases = {
        {"empty", {}, "byte 0", "an ACT file is 768 or 772 bytes, not 0"},
        {"one byte short of the colours", Bytes(767, 1), "byte 767", "not 767"},
        {"between the two sizes", Bytes(770, 1), "byte 768", "not 770"},
        {"longer than the counted form", Bytes(775, 1), "byte 772", "an ACT file is 768 or 772 bytes, not 775"},
        {"count 0", fourColourTable(0x00, 0x00), "byte 768", "the colour count is 0"},
        {"count 257", fourColourTable(0x01, 0x01), "byte 768", "the colour count is 257"},
        {"transparent index past the count", fourColourTable(0x00, 0x04, 0x00, 0x04), "byte 770",
         "the transparent index is 4, past the 4 colours; it is 0 to 3, or 65535 for none"},
        {"transparent index past one colour", fourColourTable(0x00, 0x01, 0x00, 0x01), "byte 770",
         "past the 1 colour; it is 0 to 0"},
    };
    for (const RefusedFile& refused : cases) {
        SCOPED_TRACE(refused.label);
        expectRefused(kActPalette, refused);
    }
}

TEST(ActPalette, RecognisesATableOfEitherSizeButNotTextOrADamagedOne)
{
    EXPECT_TRUE(kActPalette.recognises(fourColourTable()));
    EXPECT_TRUE(kActPalette.recognises(Bytes(768, 0x00)));
    // Dark colours without a zero byte: a control byte is enough.
    EXPECT_TRUE(kActPalette.recognises(Bytes(768, 0x10)));
    // Lines of 8 characters fill exactly 96 * 8 = 768 bytes, so the size fits and the content
    // alone must decide.
    std::string list;
    while (list.size() < 768) list += "#E0F8D0\n";
    EXPECT_FALSE(kActPalette.recognises(textBytes(list)));
    EXPECT_FALSE(kActPalette.recognises(fourColourTable(0x00, 0x00)));
    EXPECT_FALSE(kActPalette.recognises(Bytes(700, 0x00)));
}

}  // namespace
