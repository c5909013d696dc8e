/*
 * Checks the reader, the writer and the format recogniser of kAsmPalette, which handles palettes
 * kept as assembler RGB lines. Each test builds a text in memory and passes it to one of the
 * three. Reading gives colours, each with an origin naming its line, or a refusal that says where
 * and why. Writing goes the other way, from 8-bit colours and names to text, and recognition looks
 * only at how the content starts.
 */
#include "formats/palette/AsmPalette.h"
#include "tests/formats/PaletteTestBytes.h"

#include <gtest/gtest.h>

namespace {

using formats::argb;
using formats::palette::kAsmPalette;
using namespace paletteTest;

TEST(AsmPalette, ReadsRgbLinesAndGroupsPassingOverCommentsAndBlankLines)
{
    // The text opens with a UTF-8 byte order mark and mixes both kinds of line end, lower-case
    // rgb, padded zeros and spaces around commas. None of these may change a value or stop the
    // reading.
    const Bytes text = textBytes("\xEF\xBB\xBF; the title screen\n"
                                 "\tRGB 31, 31, 31 ; white\r\n"
                                 "\tRGB 21,21,21\n"
                                 "\n"
                                 "rgb 00, 00, 00\n"
                                 "\tRGB 31,0,0, 0,31,0 ; two at once\n"
                                 "  ; the end\n");
    const auto read = kAsmPalette.read(text);
    ASSERT_TRUE(read.ok()) << read.refusal.where << ": " << read.refusal.why;
    // A five-bit value c is c * 8 + c / 4, as the console widens it.
    EXPECT_EQ(coloursOf(read), (std::vector<formats::Argb>{argb(255, 255, 255), argb(173, 173, 173), argb(0, 0, 0),
                                                           argb(255, 0, 0), argb(0, 255, 0)}));
    EXPECT_EQ(originsOf(read), (std::vector<std::string>{"line 2", "line 3", "line 5", "line 6, colour 1",
                                                         "line 6, colour 2"}));
}

TEST(AsmPalette, WritesOneRgbLineAColourWithItsNameAndTheTitleAsComments)
{
    // Each channel is rounded to the nearest of 31: 128 is 15.56, 5 is 0.61
    // and 7 is 0.85, rounded up; 4 is 0.49, rounded down.
    const std::vector<formats::Argb> colours = {argb(255, 255, 255), argb(128, 4, 5), argb(0, 7, 0)};
    // A line break inside a name becomes a space, since the rest of the name would otherwise start
    // a line of its own that is no comment. An empty name leaves out the semicolon too.
    const std::vector<std::string> names = {"light", "mid\ndle", ""};
    EXPECT_EQ(kAsmPalette.write(colours, names, "Sprite 3"), textBytes("; Sprite 3\n"
                                                                        "\tRGB 31, 31, 31 ; light\n"
                                                                        "\tRGB 16, 00, 01 ; mid dle\n"
                                                                        "\tRGB 00, 01, 00\n"));
}

TEST(AsmPalette, MalformedLinesAreRefusedWithTheirLine)
{
    // Both counts of values fail because neither 2 nor 4 divides by three. The long line is quoted
    // up to forty characters, the 30 x's and 10 y's, and its four z's give way to the dots. In the
    // last case the carriage return must not become part of the quoted 99.
    const std::vector<RefusedFile> cases = {
        {"value past 31", textBytes("RGB 32, 0, 0\n"), "line 1", "\"32\" is not a value from 0 to 31"},
        {"negative value", textBytes("RGB -1, 0, 0\n"), "line 1", "\"-1\" is not a value from 0 to 31"},
        {"hexadecimal value", textBytes("RGB 0x1F, 0, 0\n"), "line 1", "\"0x1F\" is not a value"},
        {"a colour short", textBytes("; c\n\nRGB 1, 2\n"), "line 3", "2 values are not whole colours"},
        {"a group short", textBytes("RGB 1,2,3, 4\n"), "line 1", "4 values are not whole colours"},
        {"empty value", textBytes("RGB 1,,2\n"), "line 1", "a value is missing next to a comma"},
        {"trailing comma", textBytes("RGB 1, 2, 3,\n"), "line 1", "a value is missing"},
        {"no values", textBytes("RGB 1, 2, 3\nRGB ; none\n"), "line 2", "an RGB line needs red, green and blue"},
        {"the keyword against a comment", textBytes("RGB;\n"), "line 1", "an RGB line needs red, green and blue"},
        {"a label", textBytes("RGB 1, 2, 3\nTitlePalette:\n"), "line 2", "\"TitlePalette:\" is not an RGB line"},
        {"another keyword", textBytes("RGBA 1, 2, 3\n"), "line 1", "is not an RGB line"},
        {"a long line, quoted cut", textBytes(std::string(30, 'x') + "yyyyyyyyyyzzzz\n"), "line 1",
         "\"" + std::string(30, 'x') + "yyyyyyyyyy\"... is not an RGB line"},
        {"damage after Windows line ends", textBytes("RGB 1,2,3\r\nRGB 4,5,99\r\n"), "line 2",
         "\"99\" is not a value"},
    };
    for (const RefusedFile& refused : cases) {
        SCOPED_TRACE(refused.label);
        expectRefused(kAsmPalette, refused);
    }
}

TEST(AsmPalette, RecognisesATextWhoseFirstLineOfContentIsAnRgbLine)
{
    EXPECT_TRUE(kAsmPalette.recognises(textBytes("; c\n\n\tRGB\t1,2,3\n")));
    // A damaged value is still this format, so that the reader names it.
    EXPECT_TRUE(kAsmPalette.recognises(textBytes("RGB 99, 0, 0\n")));
    // The second line would pass alone, but the first line of content decides.
    EXPECT_FALSE(kAsmPalette.recognises(textBytes("GIMP Palette\nRGB 1,2,3\n")));
    EXPECT_FALSE(kAsmPalette.recognises(textBytes("#E0F8D0\n")));
    EXPECT_FALSE(kAsmPalette.recognises(textBytes("; only a comment\n")));
    EXPECT_FALSE(kAsmPalette.recognises(Bytes{}));
}

}  // namespace
