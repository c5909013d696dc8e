// The table of palette formats: a file's format by its name's extension,
// else by its content, else the list of colours; the help made from the
// rows; and the PNG row over the layer's PNG reader.

#include "formats/palette/PaletteFormats.h"
#include "tests/formats/PaletteTestBytes.h"

#include "formats/image/Image.h"
#include "formats/image/Png.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace formats::palette {
namespace {

using paletteTest::Bytes;
using paletteTest::coloursOf;
using paletteTest::textBytes;

// Gives the tests real PNG bytes through the layer's own writer. The check is an EXPECT because
// gtest's ASSERT macros cannot be used in a function that returns a value.
Bytes pngOf(const image::Image& image)
{
    const image::ImageWrite written = writePng(image);
    EXPECT_EQ(written.refusal.text(), "");
    return written.bytes;
}

// A 2 by 2 image whose pixels use entries 0 and 1, so the palette needs at least two colours.
// Further entries are allowed and stay unused by the pixels.
image::Image indexedImage(std::vector<Argb> palette)
{
    image::Image image;
    image.width = 2;
    image.height = 2;
    image.indexed = true;
    image.palette = std::move(palette);
    image.indices = {0, 1, 1, 0};
    return image;
}

TEST(PaletteFormats, TheExtensionChoosesFirstThenTheContentThenTheList)
{
    const Bytes gimp = textBytes("GIMP Palette\n1 2 3\n");
    const Bytes jasc = textBytes("JASC-PAL\n0100\n4\n");
    const Bytes list = textBytes("#010203\n");
    // 256 colours of three bytes each. The size is what marks it as a colour table, as the bytes
    // are all zero.
    Bytes table(768, 0);
    const Bytes png = pngOf(indexedImage({argb(1, 2, 3), argb(4, 5, 6)}));
    // Each format is the `name` of the row expected. Under .pal the content chooses only between
    // the rows that share the extension: GIMP bytes there still give the first of them, the
    // JASC-PAL file. An empty file under an unknown extension falls through to the list of
    // colours.
    const struct {
        std::string fileName;
        Bytes bytes;
        std::string format;
    } cases[] = {
        {"game.gpl", list, "GIMP palette"},  // the name rules, whatever the bytes
        {"GAME.GPL", list, "GIMP palette"},  // in either case
        {"game.pal", gimp, "JASC-PAL file"},
        {"game.pal", textBytes("; ob\nRGB 31,31,31, 0,0,0\n"), "disassembly palette text"},  // .pal: by content
        {"GAME.PAL", jasc, "JASC-PAL file"},
        {"game.act", list, "Adobe Color Table"},
        {"game.aco", list, "Adobe Color Swatch"},
        {"game.gbcpal", list, "Game Boy Color palette dump"},
        {"game.bin", list, "Game Boy Color palette dump"},
        {"game.inc", list, "disassembly palette text"},
        {"sprite.png", list, "PNG image"},
        {"colours.txt", gimp, "GIMP palette"},  // any other name: by content
        {"colours.txt", jasc, "JASC-PAL file"},
        {"colours", table, "Adobe Color Table"},
        {"colours", png, "PNG image"},
        {"colours.txt", list, "list of colours"},
        {"colours.txt", {}, "list of colours"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName + " as " + c.format);
        EXPECT_EQ(paletteFormatFor(c.fileName, c.bytes).name, c.format);
    }
}

// A row says what it can do by its fields, and its format name names it.
TEST(PaletteFormats, EveryRowIsWhatItsFieldsSayAndItsNameNamesIt)
{
    // Runs over the table itself, so a new row is checked without any change here.
    for (const PaletteFormat* format : paletteFormats()) {
        SCOPED_TRACE(std::string(format->name));
        EXPECT_NE(format->read, nullptr);
        // The flag and the function pointer must agree, since a caller that trusts the flag goes
        // on to call through the pointer.
        EXPECT_EQ(format->writes, format->write != nullptr);
        EXPECT_EQ(format->recognisedByContent, format->recognises != nullptr);
        // Pointers are compared, so the lookup must return the row itself and not merely one with
        // equal fields.
        EXPECT_EQ(paletteFormatNamed(format->formatName), format);
        // A format that can only be read is known by name and yet gives null as a writer.
        EXPECT_EQ(paletteWriterNamed(format->formatName), format->writes ? format : nullptr);
        // The file's name is a view into the source, which must outlive it.
        const std::string source = std::string(format->formatName) + ":a:b";
        // Only the first colon separates; the one in "a:b" belongs to the file's name.
        const std::optional<NamedPaletteFile> named = namedPaletteFile(source);
        ASSERT_TRUE(named.has_value());
        EXPECT_EQ(named->format, format);
        EXPECT_EQ(named->fileName, "a:b");
    }
}

TEST(PaletteFormats, ANameBeforeAColonNamesTheFormatOfTheFileAfterIt)
{
    // The part before the colon counts only when it is exactly a known format or extension name,
    // in either case. A leading dot, a directory, an unknown word such as "rom" or nothing at all
    // makes the source a plain file name, and so does an empty name after the colon. In
    // "png:x.gpl" the prefix wins over the file's own extension.
    const struct {
        std::string source;
        std::string format;  // empty: the whole source is a file's name
        std::string fileName;
    } cases[] = {
        {"gbcpal:dump", "Game Boy Color palette dump", "dump"},
        {"GBCPAL:dump", "Game Boy Color palette dump", "dump"},
        {"bin:dump", "Game Boy Color palette dump", "dump"},  // an extension's name
        {"inc:x.pal", "disassembly palette text", "x.pal"},
        {"pal:x", "JASC-PAL file", "x"},  // a shared extension names its first row
        {"png:x.gpl", "PNG image", "x.gpl"},
        {"./gbcpal:x", "", ""},
        {".gbcpal:x", "", ""},
        {"dir/gbcpal:x", "", ""},
        {"rom:16", "", ""},
        {"gbcpal:", "", ""},
        {":x", "", ""},
        {"gbcpal", "", ""},
        {"txt:x", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const std::optional<NamedPaletteFile> named = namedPaletteFile(c.source);
        // Without a match there is nothing to look into, so the fields are compared only when a
        // value came back.
        ASSERT_EQ(named.has_value(), !c.format.empty());
        if (named) {
            EXPECT_EQ(named->format->name, c.format);
            EXPECT_EQ(named->fileName, c.fileName);
        }
    }
    // PNG has a row for reading but no writer.
    EXPECT_EQ(paletteWriterNamed("png"), nullptr);
    // Here a leading dot and capitals are accepted, while ".gbcpal:x" above names no format.
    EXPECT_EQ(paletteWriterNamed(".INC"), paletteFormatNamed("asm"));
    EXPECT_EQ(paletteWriterFor("x.pal"), paletteFormatNamed("pal"));
    // The names --format takes: a writer's format name and the extensions
    // that name no earlier row, each once.
    const std::string names = ", " + paletteWriterNames() + ",";
    // The list was padded with a separator at both ends, so a search with commas finds whole names
    // only, the first and last included: ", pal," does not match inside "gbcpal,".
    EXPECT_NE(names.find(", gbcpal, bin,"), std::string::npos) << names;
    EXPECT_NE(names.find(", asm, inc,"), std::string::npos) << names;
    EXPECT_EQ(names.find("png"), std::string::npos) << names;
    // The .pal extension belongs to two rows but may be listed once, so the first and the last
    // match must be the same place.
    EXPECT_EQ(names.find(", pal,"), names.rfind(", pal,")) << names;
}

TEST(PaletteFormats, TheHelpListsEveryRowWithItsExampleAndExtension)
{
    const std::string help = paletteFormatsHelp();
    for (const PaletteFormat* format : paletteFormats()) {
        SCOPED_TRACE(std::string(format->name));
        EXPECT_NE(help.find("  " + std::string(format->name)), std::string::npos) << help;
        // The line end in the search makes sure that the example closes its line with nothing
        // after it.
        EXPECT_NE(help.find("--palette " + std::string(format->example) + "\n"), std::string::npos) << help;
        for (const std::string_view extension : format->extensions) {
            const std::string listed(extension);
            // An extension counts as listed when a comma or a space follows it.
            EXPECT_TRUE(help.find(listed + ",") != std::string::npos || help.find(listed + " ") != std::string::npos)
                << listed << " is not listed in:\n" << help;
        }
    }
    std::size_t start = 0;
    while (start < help.size()) {
        const std::size_t end = help.find('\n', start);
        // Besides checking the last line, this keeps the loop finite: with `end` at npos, `end +
        // 1` would wrap to 0 and start the text again.
        ASSERT_NE(end, std::string::npos) << "the help ends without a line end";
        const std::string line = help.substr(start, end - start);
        // A row's head may run past the column; a wrapped line may not.
        if (line.find("--palette ") == std::string::npos) {
            EXPECT_LE(line.size(), 78u) << line;
        }
        start = end + 1;
    }
}

TEST(PaletteFormats, APngGivesItsPaletteInOrderOrIsRefusedAsAnImage)
{
    // The extension alone picks the row, so no bytes are needed to get at the PNG reader.
    const PaletteFormat& png = paletteFormatFor("sprite.png", {});
    // Three colours in no sorted order, one with alpha 0 and the last used by no pixel. All must
    // come back in place, so the reader has to take the palette itself and not the colours seen in
    // the image.
    const std::vector<Argb> colours = {argb(9, 8, 7), argb(1, 2, 3, 0), argb(4, 5, 6)};
    const PaletteRead read = png.read(pngOf(indexedImage(colours)));
    EXPECT_TRUE(read.ok()) << read.refusal.where << ": " << read.refusal.why;
    EXPECT_EQ(coloursOf(read), colours);

    const PaletteRead notPng = png.read(textBytes("#010203\n"));
    EXPECT_EQ(notPng.refusal.where, "as an image");
    EXPECT_EQ(notPng.refusal.why, "the file is not a PNG image");

    image::Image large;
    large.width = 4096;
    // 4096 by 1025 is 4,198,400 pixels, one row of 4,096 above the limit.
    large.height = 1025;
    large.colours.assign(static_cast<std::size_t>(large.width) * static_cast<std::size_t>(large.height), argb(0, 0, 0));
    const PaletteRead tooLarge = png.read(pngOf(large));
    EXPECT_EQ(tooLarge.refusal.why, "the image has 4,198,400 pixels, more than the 4,194,304 a palette is taken from");

    // 2048 by 2048 is exactly 4,194,304 pixels, which is still taken.
    image::Image largest = indexedImage(colours);
    largest.width = 2048;
    largest.height = 2048;
    // The indices must be replaced along with the size, one for each pixel. All of them point at
    // entry 2, yet the full palette of three is expected.
    largest.indices.assign(static_cast<std::size_t>(largest.width) * static_cast<std::size_t>(largest.height), 2);
    const PaletteRead taken = png.read(pngOf(largest));
    EXPECT_TRUE(taken.ok()) << taken.refusal.where << ": " << taken.refusal.why;
    EXPECT_EQ(coloursOf(taken), colours);
}

}  // namespace
}  // namespace formats::palette
