// Palette sources read on their own: each file format, the colours given in
// the argument, the ROM's two-byte colours, and every refusal with its line.

#include "exchange/PaletteSource.h"
#include "formats/palette/GimpPalette.h"

#include "formats/Colour.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace exchange {
namespace {

using testsupport::Bytes;
using testsupport::TempDir;
using testsupport::writeFile;
using formats::argb;

// The colours that most sources below spell out, in index order. In decimal they are 224 248 208,
// 136 192 112, 52 104 86 and 8 24 32, which is how the GIMP and JASC texts write them.
const FourColours kGreen = {argb(0xE0, 0xF8, 0xD0), argb(0x88, 0xC0, 0x70), argb(0x34, 0x68, 0x56),
                            argb(0x08, 0x18, 0x20)};

// A text that must read as kGreen. The origins say where each of the four colours was found; they
// are what later messages quote to the user.
struct FormatCase {
    std::string name;
    std::string fileName;
    std::string text;
    std::array<std::string, 4> origins;
};

TEST(PaletteFromText, ReadsEachFormatWithItsCommentsAndLineEnds)
{
    const std::vector<FormatCase> cases = {
        {"GIMP palette with a name, columns, comments and named colours", "game.gpl",
         "GIMP Palette\nName: Forest\nColumns: 4\n# the lightest first\n#\n"
         "224 248 208\tLightest green\n136 192 112\tLight\n\n 52 104  86\tDark green\n  8  24  32\n",
         {"line 6", "line 7", "line 9", "line 10"}},
        {"GIMP palette with Windows line ends, more than four colours and no last line end", "game.gpl",
         "GIMP Palette\r\nName: Forest\r\n#\r\n224 248 208\tA\r\n136 192 112\tB\r\n52 104 86\tC\r\n8 24 32\tD\r\n"
         "255 0 0\tE\r\n0 0 255",
         {"line 4", "line 5", "line 6", "line 7"}},
        {"GIMP palette taken by its first line whatever the name", "palette.txt",
         "\xEF\xBB\xBFGIMP Palette\n224 248 208\n136 192 112\n52 104 86\n8 24 32\n",
         {"line 2", "line 3", "line 4", "line 5"}},
        {"JASC palette", "game.pal", "JASC-PAL\n0100\n4\n224 248 208\n136 192 112\n52 104 86\n8 24 32\n",
         {"line 4", "line 5", "line 6", "line 7"}},
        {"JASC palette of 16 colours with Windows line ends", "GAME.PAL",
         "JASC-PAL\r\n0100\r\n16\r\n224 248 208\r\n136 192 112\r\n52 104 86\r\n8 24 32\r\n" +
             [] {
                 // Adds twelve colours, from "0 0 0" to "11 22 33", so that the file holds the 16
                 // it announces. With fewer, the reader would refuse it for ending early.
                 std::string rest;
                 for (int i = 0; i < 12; ++i) {
                     rest += std::to_string(i) + " " + std::to_string(i * 2) + " " + std::to_string(i * 3) + "\r\n";
                 }
                 return rest;
             }(),
         {"line 4", "line 5", "line 6", "line 7"}},
        {"list, one a line", "colours.txt", "#E0F8D0\n#88c070\n\n#346856\r\n#081820\n",
         {"line 1", "line 2", "line 4", "line 5"}},
        {"list separated by commas over two lines", "colours.hex", "#E0F8D0, #88C070,\n #346856 ,#081820,#FFFFFF",
         {"line 1", "line 1", "line 2", "line 2"}},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SourcePalette read = paletteFromText(c.text, c.fileName);
        // An empty problem means success; the colours and origins are compared after it to show
        // that the right lines were used.
        EXPECT_EQ(read.problem, "");
        EXPECT_EQ(read.colours, kGreen);
        EXPECT_EQ(read.origins, c.origins);
        EXPECT_EQ(read.name, "\"" + c.fileName + "\"");
    }
}

// A damaged text with the exact message it must produce. Whole messages are compared, so a change
// of wording in the reader has to be made here too.
struct RefusalCase {
    std::string name;
    std::string fileName;
    std::string text;
    std::string problem;
};

TEST(PaletteFromText, RefusesShortAndDamagedFilesNamingTheFileAndTheLine)
{
    const std::vector<RefusalCase> cases = {
        {"GIMP palette of three colours", "p.gpl", "GIMP Palette\n# three\n1 2 3\n4 5 6\r\n7 8 9\r\n",
         "\"p.gpl\" ends at line 5 with only 3 colours; a palette needs four."},
        {"GIMP palette without its header", "p.gpl", "224 248 208\n136 192 112\n52 104 86\n8 24 32\n",
         "\"p.gpl\", line 1: a GIMP palette begins with the line \"GIMP Palette\", not \"224 248 208\"."},
        {"GIMP colour above 255", "p.gpl", "GIMP Palette\n1 2 3\n4 256 6\n7 8 9\n10 11 12\n",
         "\"p.gpl\", line 3: \"4 256 6\" is not a colour line: \"256\" is not a colour value from 0 to 255."},
        {"GIMP colour line of two values", "p.gpl", "GIMP Palette\n1 2 3\n4 5 6\n7 8\n10 11 12\n",
         "\"p.gpl\", line 4: \"7 8\" is not a colour line: a colour line needs red, green and blue, each from 0 to "
         "255."},
        {"GIMP damage after the fourth colour", "p.gpl", "GIMP Palette\n1 2 3\n4 5 6\n7 8 9\n10 11 12\n-1 0 0\n",
         "\"p.gpl\", line 6: \"-1 0 0\" is not a colour line: \"-1\" is not a colour value from 0 to 255."},
        {"JASC palette announcing three colours", "p.pal", "JASC-PAL\n0100\n3\n1 2 3\n4 5 6\n7 8 9\n",
         "\"p.pal\", line 3: the palette has 3 colours; a palette needs four."},
        {"JASC palette of another version", "p.pal", "JASC-PAL\n0200\n4\n1 2 3\n4 5 6\n7 8 9\n10 11 12\n",
         "\"p.pal\", line 2: a JASC palette's second line is its version \"0100\", not \"0200\"."},
        {"JASC palette that ends early", "p.pal", "JASC-PAL\r\n0100\r\n16\r\n1 2 3\r\n4 5 6\r\n7 8 9\r\n10 11 12\r\n",
         "\"p.pal\", line 7: the file ends after 4 of the 16 colours that line 3 announces."},
        {"JASC palette that goes on", "p.pal", "JASC-PAL\n0100\n4\n1 2 3\n4 5 6\n7 8 9\n10 11 12\n13 14 15\n",
         "\"p.pal\", line 8: the file goes on after the 4 colours that line 3 announces."},
        {"JASC line with a fourth value", "p.pal", "JASC-PAL\n0100\n4\n1 2 3\n4 5 6 255\n7 8 9\n10 11 12\n",
         "\"p.pal\", line 5: \"4 5 6 255\" is not a colour line: a colour line holds red, green and blue and "
         "nothing else."},
        {"JASC without a count", "p.pal", "JASC-PAL\n0100\nfour\n",
         "\"p.pal\", line 3: a JASC palette's third line is its number of colours, not \"four\"."},
        {"a .pal file that is a list", "p.pal", "#E0F8D0\n#88C070\n#346856\n#081820\n",
         "\"p.pal\", line 1: a JASC palette begins with the line \"JASC-PAL\", not \"#E0F8D0\"."},
        {"list with a short colour", "list.txt", "#E0F8D0\n#88C07\n#346856\n#081820\n",
         "\"list.txt\", line 2: \"#88C07\" is not a colour #RRGGBB."},
        {"list with a colour without #", "list.txt", "#E0F8D0,#88C070\n#346856,081820\n",
         "\"list.txt\", line 2: \"081820\" is not a colour #RRGGBB."},
        {"list with an empty place", "list.txt", "#E0F8D0,#88C070\n#346856,,#081820\n",
         "\"list.txt\", line 2: the place between commas is empty; give a colour #RRGGBB there."},
        {"list of three colours", "list.txt", "#E0F8D0,#88C070\n\n#346856\n\n",
         "\"list.txt\" ends at line 4 with only 3 colours; a palette needs four."},
        {"empty file", "list.txt", "", "\"list.txt\" is empty: it holds no colour; a palette needs four."},
        {"a long damaged line is quoted in part", "list.txt", std::string(100, 'x') + "\n",
         "\"list.txt\", line 1: \"" + std::string(40, 'x') + "\"... is not a colour #RRGGBB."},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The name passed in matters: with "p.gpl" or "p.pal" a missing header is reported as that
        // format's fault, where "list.txt" is read as a plain list.
        EXPECT_EQ(paletteFromText(c.text, c.fileName).problem, c.problem);
    }
}

TEST(ReadPaletteSource, ColoursInTheArgumentItself)
{
    // The second argument is the ROM path. The test creates no such file, so the result has to
    // come from the first argument alone.
    const SourcePalette read = readPaletteSource("#E0F8D0,#88C070,#346856,#081820", "unused.gbc");
    EXPECT_EQ(read.problem, "");
    EXPECT_EQ(read.colours, kGreen);
    EXPECT_EQ(read.origins, (std::array<std::string, 4>{"item 1", "item 2", "item 3", "item 4"}));

    // With no file to name, the message quotes the option and its argument, and places are given
    // as items counted from 1.
    EXPECT_EQ(readPaletteSource("#E0F8D0,#88C070,#346856", "unused.gbc").problem,
              "--palette \"#E0F8D0,#88C070,#346856\" holds only 3 colours; a palette needs four.");
    EXPECT_EQ(readPaletteSource("#E0F8D0,#88C070,#346856,#GG1820", "unused.gbc").problem,
              "--palette \"#E0F8D0,#88C070,#346856,#GG1820\", item 4: \"#GG1820\" is not a colour #RRGGBB.");
    // An empty place would shift every later colour to another index.
    for (const auto& [list, place] : {std::pair{"#E0F8D0,,#88C070,#346856,#081820", "item 2"},
                                      std::pair{"#E0F8D0,#88C070,#346856,,", "item 4"},
                                      std::pair{"#E0F8D0,#88C070, ,#346856", "item 3"}}) {
        // The first empty place is the one named: in the second list items 4 and 5 are both empty
        // and item 4 is reported. A place holding only a space counts as empty too.
        EXPECT_EQ(readPaletteSource(list, "unused.gbc").problem,
                  "--palette \"" + std::string(list) + "\", " + place +
                      ": the place between commas is empty; give a colour #RRGGBB there.");
    }
}

// Every row of the palette table is a source: a binary colour table by its
// extension, a PNG by its content; a short one is refused with its name.
TEST(ReadPaletteSource, EveryFormatOfTheTableIsASource)
{
    const TempDir dir;
    // 768 bytes are 256 colours of three bytes each, red, green and blue. Colour i starts at byte
    // 3 * i, hence the origins 0, 3, 6 and 9 below. The colours that stay black are not used.
    Bytes table(768, 0);
    const std::vector<formats::Argb> green(kGreen.begin(), kGreen.end());
    for (std::size_t i = 0; i < green.size(); ++i) {
        table[3 * i] = static_cast<std::uint8_t>(formats::redOf(green[i]));
        table[3 * i + 1] = static_cast<std::uint8_t>(formats::greenOf(green[i]));
        table[3 * i + 2] = static_cast<std::uint8_t>(formats::blueOf(green[i]));
    }
    writeFile(dir.file("game.act"), table);
    const SourcePalette act = readPaletteSource(dir.file("game.act"), "unused.gbc");
    EXPECT_EQ(act.problem, "");
    EXPECT_EQ(act.colours, kGreen);
    EXPECT_EQ(act.origins, (std::array<std::string, 4>{"byte 0", "byte 3", "byte 6", "byte 9"}));

    // This format takes two bytes a colour, so four bytes hold two colours. The file is well
    // formed, and the refusal is about the number of colours only.
    writeFile(dir.file("two.gbcpal"), {0xFF, 0x7F, 0x00, 0x00});
    EXPECT_EQ(readPaletteSource(dir.file("two.gbcpal"), "unused.gbc").problem,
              "\"" + dir.file("two.gbcpal") + "\" holds only 2 colours; a palette needs four.");
}

// A .pal is read by its content, JASC or the disassemblies' RGB lines (the
// first four colours of several palettes); NAME:FILE reads FILE as NAME
// whatever its name, and "./NAME:FILE" is a file of that name.
TEST(ReadPaletteSource, APalByItsContentAndAnyFileByItsFormatsName)
{
    const TempDir dir;
    // Writes the text under the given name in the temporary folder and returns the full path,
    // ready to be used as a source.
    const auto source = [&dir](const std::string& name, const std::string& text) {
        writeFile(dir.file(name), Bytes(text.begin(), text.end()));
        return dir.file(name);
    };
    const std::string rgb = source("ob.pal", "; the hero\r\nRGB 28,31,26, 17,24,14 ; light\n\n"
                                             "  RGB 06,13,10, 01,03,04\nRGB 31,31,31, 20,20,20, 10,10,10, 0,0,0\n");
    const std::string jasc = source("jasc.pal", "JASC-PAL\r\n0100\r\n4\r\n224 248 208\r\n136 192 112\r\n"
                                                "52 104 86\r\n8 24 32\r\n");
    const std::string gimpText = "GIMP Palette\n224 248 208\n136 192 112\n52 104 86\n8 24 32\n";
    const std::string misnamed = source("gimp.act", gimpText);
    // The returned path is not needed, since this file is opened further down by a relative name.
    source("gpl:x", gimpText);

    const SourcePalette fromRgb = readPaletteSource(rgb, "unused.gbc");
    EXPECT_EQ(fromRgb.problem, "");
    // The channels run from 0 to 31 and are widened to 8 bits as c * 8 + c / 4: 28 becomes 224 + 7
    // = 231, which is 0xE7, and 31 becomes 255. Five bits cannot hold kGreen exactly, so the
    // result is close to it but not equal.
    EXPECT_EQ(fromRgb.colours, (FourColours{argb(0xE7, 0xFF, 0xD6), argb(0x8C, 0xC6, 0x73), argb(0x31, 0x6B, 0x52),
                                            argb(0x08, 0x18, 0x21)}));
    // Several colours can share a line here, so the origin also gives the place within the line,
    // counted from 1.
    EXPECT_EQ(fromRgb.origins, (std::array<std::string, 4>{"line 2, colour 1", "line 2, colour 2", "line 4, colour 1",
                                                           "line 4, colour 2"}));
    const SourcePalette fromJasc = readPaletteSource(jasc, "unused.gbc");
    EXPECT_EQ(fromJasc.problem, "");
    EXPECT_EQ(fromJasc.colours, kGreen);

    // The extension .act decides the format, and the GIMP header inside does not override it.
    // Naming the format in front of the path, as in the next call, does.
    EXPECT_NE(readPaletteSource(misnamed, "unused.gbc").problem, "") << "a .act is read as one";
    const SourcePalette named = readPaletteSource("gpl:" + misnamed, "unused.gbc");
    EXPECT_EQ(named.problem, "");
    EXPECT_EQ(named.colours, kGreen);
    const SourcePalette wrongName = readPaletteSource("gbcpal:" + rgb, "unused.gbc");
    // Only the start of the message is compared, up to the byte position: it must name the file
    // and the format that was asked for.
    EXPECT_TRUE(wrongName.problem.starts_with("\"" + rgb + "\" read as Game Boy Color palette dump, byte "))
        << wrongName.problem;
    // The message quotes the path without the format's prefix, since that is the file that was
    // looked for.
    EXPECT_EQ(readPaletteSource("gbcpal:" + dir.file("none"), "unused.gbc").problem,
              "\"" + dir.file("none") + "\" cannot be read: it does not exist.");

    // "./gpl:x" is a relative path, so the test has to move into the temporary folder. The current
    // folder belongs to the whole process and must be put back for later tests. The checks in
    // between are EXPECT and not ASSERT, because a failed ASSERT would return before the restoring
    // line.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const SourcePalette literal = readPaletteSource("./gpl:x", "unused.gbc");
    EXPECT_EQ(literal.problem, "");
    EXPECT_EQ(literal.colours, kGreen);
    // Without "./" the same text means the file "x" read as GIMP, and there is no "x" in this
    // folder.
    EXPECT_EQ(readPaletteSource("gpl:x", "unused.gbc").problem, "\"x\" cannot be read: it does not exist.");
    std::filesystem::current_path(before);
}

TEST(ReadPaletteSource, PaletteFilesAreReadWholeAndTheirFaultsNamed)
{
    const TempDir dir;
    const std::string path = dir.file("game.gpl");
    const std::string text = "GIMP Palette\n224 248 208\n136 192 112\n52 104 86\n8 24 32\n";
    writeFile(path, Bytes(text.begin(), text.end()));
    const SourcePalette read = readPaletteSource(path, "unused.gbc");
    EXPECT_EQ(read.problem, "");
    EXPECT_EQ(read.colours, kGreen);

    // "./rom:..." and "./#..." are files, not the other two forms.
    const std::string missing = dir.file("rom:16");
    // The source starts with the folder's path, so the "rom:" in its last part does not make it an
    // offset into the ROM. It is looked up as a file and reported missing.
    EXPECT_EQ(readPaletteSource(missing, "unused.gbc").problem,
              "\"" + missing + "\" cannot be read: it does not exist.");
}

TEST(ReadPaletteSource, RomOffsetInDecimalOrHexReadsFourLittleEndianColours)
{
    const TempDir dir;
    const std::string romPath = dir.file("game.gbc");
    // The filler 0xEE differs from each palette byte, so a read that starts too early or too late
    // gives other colours.
    Bytes rom(64, 0xEE);
    const Bytes palette = {0xFF, 0xFF, 0x1F, 0x00, 0x01, 0xFA, 0x00, 0x7C};
    // The offset is odd on purpose: the colours need no alignment. The eight bytes fill 21 to 28,
    // two for each colour.
    std::copy(palette.begin(), palette.end(), rom.begin() + 21);
    writeFile(romPath, rom);
    // Each word holds red in its low five bits, then green, then blue, and the top bit is ignored.
    // The bytes 01 FA make 0xFA01: red 1, green 16 and blue 30, widened to 8, 132 and 247. 0xFFFF
    // is plain white although its top bit is set.
    const FourColours expected = {argb(255, 255, 255), argb(255, 0, 0), argb(8, 132, 247), argb(0, 0, 255)};

    // "021" is decimal 21 with a leading zero, not octal 17.
    for (const std::string source : {"rom:21", "rom:0x15", "rom:0X15", "rom:021"}) {
        SCOPED_TRACE(source);
        const SourcePalette read = readPaletteSource(source, romPath);
        EXPECT_EQ(read.problem, "");
        EXPECT_EQ(read.colours, expected);
        EXPECT_EQ(read.origins, (std::array<std::string, 4>{"byte 21", "byte 23", "byte 25", "byte 27"}));
        // The words are kept as they stand in the ROM, top bit included, which the colours alone
        // could not give back.
        EXPECT_EQ(read.romWords, (std::array<std::uint16_t, 4>{0xFFFF, 0x001F, 0xFA01, 0x7C00}));
    }

    // The two numbers just past the limit are both 2^63, one more than the largest offset, written
    // in decimal and in hexadecimal. The last is too large even for 64 unsigned bits.
    for (const std::string offset :
         {"", "-1", "+5", " 21", "21 ", "0x", "0x1G", "1e3", "21.0", "9223372036854775808", "0x8000000000000000",
          "99999999999999999999"}) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(readPaletteSource("rom:" + offset, romPath).problem,
                  "--palette \"rom:" + offset +
                      "\": the offset after \"rom:\" must be a byte offset from 0 to 9223372036854775807, not \"" +
                      offset + "\".");
    }
    // The limit itself, 2^63 - 1, is still accepted in both notations.
    EXPECT_EQ(offsetFromText("9223372036854775807"), kLastOffset);
    EXPECT_EQ(offsetFromText("0x7FFFFFFFFFFFFFFF"), kLastOffset);
    // Four colours take eight bytes. From offset 57 they would end at byte 64, but a file of 64
    // bytes ends at byte 63. Offset 56 is the last that fits, since it needs bytes 56 to 63.
    EXPECT_EQ(readPaletteSource("rom:57", romPath).problem,
              "--palette \"rom:57\": \"" + romPath +
                  "\" is too short: the transfer needs bytes 57 to 64, the file has 64 bytes.");
    EXPECT_EQ(readPaletteSource("rom:56", romPath).problem, "");
}

TEST(DuplicateProblem, NamesBothColoursAndWhereTheyCameFrom)
{
    EXPECT_EQ(duplicateProblem(paletteFromText("GIMP Palette\n1 2 3\n4 5 6\n7 8 9\n10 11 12\n", "p.gpl")), "");

    const SourcePalette repeated = paletteFromText("GIMP Palette\n1 2 3\n4 5 6\n# again\n1 2 3\n10 11 12\n", "p.gpl");
    EXPECT_EQ(repeated.problem, "");
    EXPECT_EQ(duplicateProblem(repeated),
              "\"p.gpl\": colour 0 (line 2) and colour 2 (line 5) are both #010203; reading an image needs four "
              "different colours, since pixels of one colour could not be told apart.");

    // A fifth colour like one of the first four is no duplicate: it is not used.
    EXPECT_EQ(duplicateProblem(paletteFromText("#000000\n#111111\n#222222\n#333333\n#000000\n", "p.txt")), "");
}

TEST(GimpPaletteText, IsReadBackAsTheSameColours)
{
    const std::vector<std::string> names = {"a", "b", "c d", "e"};
    const std::vector<std::uint8_t> file = formats::palette::kGimpPalette.write(kGreen, names, "Forest");
    const std::string text(file.begin(), file.end());
    // The numbers are padded to three places, so 8 24 32 is written as "  8  24  32". The exact
    // text is checked before it is read back, so that the writer and the reader cannot agree on a
    // wrong format unnoticed.
    EXPECT_EQ(text, "GIMP Palette\nName: Forest\nColumns: 4\n#\n"
                    "224 248 208\ta\n136 192 112\tb\n 52 104  86\tc d\n  8  24  32\te\n");
    const SourcePalette read = paletteFromText(text, "forest.gpl");
    EXPECT_EQ(read.problem, "");
    EXPECT_EQ(read.colours, kGreen);
}

}  // namespace
}  // namespace exchange
