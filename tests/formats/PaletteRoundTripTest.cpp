#include "formats/palette/AcoPalette.h"
#include "formats/palette/ActPalette.h"
#include "formats/palette/AsmPalette.h"
#include "formats/palette/GbcPalette.h"
#include "formats/palette/PaletteFormats.h"
#include "tests/formats/PaletteTestBytes.h"

#include <gtest/gtest.h>

namespace {

using formats::argb;
using formats::palette::PaletteFormat;
using namespace paletteTest;

// Four colours that every written format keeps: each channel is a five-bit
// value widened, so that the formats of five-bit values lose nothing.
const std::vector<formats::Argb> kFour = {argb(0xE7, 0xF7, 0xD6), argb(0x8C, 0xC6, 0x73), argb(0x31, 0x6B, 0x52),
                                          argb(0x08, 0x18, 0x21)};
const std::vector<std::string> kNames = {"lightest", "light", "dark", "darkest"};

TEST(PaletteFormatRoundTrip, FourColoursWrittenAreReadBackAndRecognised)
{
    for (const PaletteFormat* format : formats::palette::paletteFormats()) {
        if (!format->writes) {
            continue;
        }
        SCOPED_TRACE(format->name);
        const Bytes file = format->write(kFour, kNames, "Sprite 0");
        const auto read = format->read(file);
        ASSERT_TRUE(read.ok()) << read.refusal.where << ": " << read.refusal.why;
        EXPECT_EQ(coloursOf(read), kFour);
        if (format->recognisedByContent) {
            EXPECT_TRUE(format->recognises(file));
        }
    }
}

// A line end in a title or a name must not start a line of its own, which a
// text format would read as a colour or as damage.
TEST(PaletteFormatRoundTrip, LineEndsInTitlesAndNamesStayInTheirLine)
{
    const std::vector<std::string> names = {"one\n255 0 0", "two\r\n", "three", "#four\n"};
    for (const PaletteFormat* format : formats::palette::paletteFormats()) {
        if (!format->writes) {
            continue;
        }
        SCOPED_TRACE(format->name);
        const auto read = format->read(format->write(kFour, names, "A title\n1 2 3"));
        ASSERT_TRUE(read.ok()) << read.refusal.where << ": " << read.refusal.why;
        EXPECT_EQ(coloursOf(read), kFour);
    }
}

}  // namespace
