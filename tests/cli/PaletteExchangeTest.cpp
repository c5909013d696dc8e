// Export and import with palettes of the user's, run as a script runs them.

#include "formats/palette/PaletteFormats.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/cli/PaletteFixtures.h"

#include "core/SpriteFrame.h"
#include "rom/Catalogue.h"
#include "rom/FrameMath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace clitest {
namespace {

// The same colours in the same order as kGreenList, and as the decimal rows of the palette files
// below (0xE0, 0xF8, 0xD0 is 224 248 208). A change to one must be made in the others, because
// position decides the palette index.
const std::vector<Argb> kGreen = {argb(0xE0, 0xF8, 0xD0), argb(0x88, 0xC0, 0x70), argb(0x34, 0x68, 0x56),
                            argb(0x08, 0x18, 0x20)};
constexpr std::string_view kGreenList = "#E0F8D0,#88C070,#346856,#081820";

Bytes textBytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// Each pixel's palette index as the file holds it, even where two entries
// share a colour.
std::vector<int> fileIndices(const std::string& path)
{
    return readIndices(path).indices;
}

// The ROM bytes of a whole sprite whose pixels are the grid's indices.
Bytes gridBytes(const IndexGrid& grid)
{
    Bytes bytes;
    // Frames are stacked downwards, 16 rows each, so a grid 96 high gives six frames, and row 3 of
    // frame 2 is grid row 35. Rows beyond a multiple of 16 would be left out, and the grid must be
    // at least 16 wide.
    for (int frame = 0; frame < grid.height / 16; ++frame) {
        modCore::SpriteFrame sprite;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                sprite.setPixel(x, y, grid.at(x, 16 * frame + y));
            }
        }
        const auto frameBytes = sprite.toBytes();
        bytes.insert(bytes.end(), frameBytes.begin(), frameBytes.end());
    }
    return bytes;
}

// Exports the same sprite twice, with and without --palette, and compares the two files: the
// colours must differ as asked while the indices stay equal. It runs once for the whole sprite and
// once for frame 4; the trace shows -1 for the whole sprite.
TEST(ExportWithPalette, WritesThePalettesColoursAndTheSameIndices)
{
    const TempDir dir;
    const std::string romPath = dir.file("game.gbc");
    writeFile(romPath, romWithPalette(5));
    for (const std::optional<int> frame : {std::optional<int>(), std::optional<int>(4)}) {
        SCOPED_TRACE(frame.value_or(-1));
        std::vector<std::string> plain = {"export", romPath, "30", dir.file("plain.png")};
        std::vector<std::string> green = {"export", romPath, "30", dir.file("green.png"), "--palette",
                                          std::string(kGreenList)};
        if (frame) {
            plain.insert(plain.end(), {"--frame", std::to_string(*frame)});
            green.insert(green.end(), {"--frame", std::to_string(*frame)});
        }
        ASSERT_EQ(runSprite(plain).exitCode, 0);
        const ToolRun run = runSprite(green);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(pngPalette(dir.file("green.png")), kGreen);
        EXPECT_EQ(pngPalette(dir.file("plain.png")), displayColours());
        EXPECT_EQ(fileIndices(dir.file("green.png")), fileIndices(dir.file("plain.png")));
    }

    // Writing takes any four colours, the same one twice included.
    ASSERT_EQ(runSprite({"export", romPath, "30", dir.file("plain.png")}).exitCode, 0);
    // The plain image was exported again just above because the loop's last pass left only frame 4
    // in plain.png, and the indices below are compared over the whole sprite.
    const ToolRun repeated =
        runSprite({"export", romPath, "30", dir.file("grey.png"), "--palette", "#000000,#000000,#808080,#000000"});
    EXPECT_EQ(repeated.exitCode, 0) << repeated.err;
    EXPECT_EQ(pngPalette(dir.file("grey.png")),
              (std::vector<Argb>{argb(0, 0, 0), argb(0, 0, 0), argb(0x80, 0x80, 0x80), argb(0, 0, 0)}));
    // Entries 0, 1 and 3 are all black here, so comparing colours would not show whether they were
    // merged; the raw indices do.
    EXPECT_EQ(fileIndices(dir.file("grey.png")), fileIndices(dir.file("plain.png")));
}

// Export in a palette, then import in the same palette into a ROM whose
// sprite differs: every source form gives back the sprite byte for byte and
// nothing else changes; imported into the ROM it came from, it changes nothing.
TEST(PaletteRoundTrip, EverySourceFormCarriesTheSpriteByteForByte)
{
    const TempDir dir;
    writeFile(dir.file("green.gpl"), textBytes("GIMP Palette\r\nName: Green\r\n# darkest last\r\n"
                                               "224 248 208\tA\r\n136 192 112\tB\r\n52 104 86\tC\r\n8 24 32\tD\r\n"));
    // This file announces five colours. Only the first four are the greens, so the round trip also
    // shows that the extra white at the end does no harm.
    writeFile(dir.file("green.pal"), textBytes("JASC-PAL\n0100\n5\n224 248 208\n136 192 112\n52 104 86\n8 24 32\n"
                                               "255 255 255\n"));
    writeFile(dir.file("green.txt"), textBytes("#E0F8D0\n#88C070\n#346856\n#081820\n"));
    const std::vector<std::string> sources = {dir.file("green.gpl"), dir.file("green.pal"), dir.file("green.txt"),
                                              std::string(kGreenList), "rom:0x100"};
    const Bytes source = romWithPalette(11);
    // Two sprites are carried whole, and of sprite 41 only frame 3, which brings --frame into both
    // directions.
    const std::vector<std::pair<int, std::optional<int>>> sprites = {{0, {}}, {67, {}}, {41, 3}};

    for (const std::string& palette : sources) {
        for (const auto& [sprite, frame] : sprites) {
            SCOPED_TRACE(palette + ", sprite " + std::to_string(sprite) + ", frame " +
                         std::to_string(frame.value_or(-1)));
            const std::string romPath = dir.file("source.gbc");
            const std::string targetPath = dir.file("target.gbc");
            const std::string png = dir.file("sprite.png");
            writeFile(romPath, source);
            const int first = frame.value_or(0);
            // A whole sprite is six frames of 64 bytes, 384 in all, starting at frame 0; with
            // --frame 3 it is 64 bytes starting at frame 3.
            const int count = frame ? 1 : 6;
            // The target is the source with only the tested frames overwritten. Everything else
            // stays equal, so after a correct import the whole files can be compared, and a stray
            // write anywhere shows up.
            Bytes target = source;
            const auto at = rom::frameOffset(rom::catalogue()[static_cast<std::size_t>(sprite)].baseOffset, first);
            const Bytes other = patternBytes(static_cast<std::size_t>(64 * count), 99);
            std::copy(other.begin(), other.end(), target.begin() + at);
            // Guards the test itself: if the pattern happened to equal the sprite, an import that
            // did nothing would pass.
            ASSERT_NE(target, source);
            writeFile(targetPath, target);

            std::vector<std::string> frameOption;
            if (frame) {
                frameOption = {"--frame", std::to_string(*frame)};
            }
            // Adds the same palette and frame options to export and import alike, so the two
            // directions cannot drift apart. The arguments are taken by value because they are
            // extended here.
            const auto run = [&](std::vector<std::string> arguments) {
                arguments.insert(arguments.end(), {"--palette", palette});
                arguments.insert(arguments.end(), frameOption.begin(), frameOption.end());
                return runSprite(arguments);
            };
            const ToolRun exported = run({"export", romPath, std::to_string(sprite), png});
            ASSERT_EQ(exported.exitCode, 0) << exported.err;
            // Shows that --palette took effect; if both commands ignored it, the bytes would still
            // survive the round trip.
            EXPECT_NE(pngPalette(png), displayColours());

            const ToolRun imported = run({"import", targetPath, std::to_string(sprite), png});
            ASSERT_EQ(imported.exitCode, 0) << imported.err;
            EXPECT_EQ(imported.err, "");
            EXPECT_TRUE(readFile(targetPath) == source) << "the target became the source byte for byte";

            // The image came from this ROM, so importing it back must succeed and leave the same
            // bytes.
            ASSERT_EQ(run({"import", romPath, std::to_string(sprite), png}).exitCode, 0);
            EXPECT_TRUE(readFile(romPath) == source) << "the source is unchanged";
        }
    }
}

// Every format palette --out writes carries a sprite byte for byte through
// export --palette F and import --palette F, F written from the ROM's palette
// by the name's extension or by --format, and gives the ROM's four colours.
TEST(PaletteRoundTrip, EveryFormatPaletteOutWritesCarriesTheSpriteByteForByte)
{
    const TempDir dir;
    const Bytes source = romWithPalette(11);
    const std::string romPath = dir.file("source.gbc");
    writeFile(romPath, source);
    Bytes target = source;
    const int sprite = 41;
    const auto at = rom::frameOffset(rom::catalogue()[static_cast<std::size_t>(sprite)].baseOffset, 0);
    // Overwrites all six frames of the sprite, 6 * 64 = 384 bytes, so each has to be restored by
    // the import.
    const Bytes other = patternBytes(6 * 64, 98);
    std::copy(other.begin(), other.end(), target.begin() + at);

    struct Case {
        std::string file;
        std::string format;  // --format, when given
    };
    // Every extension of every written format, and its format name with the
    // extension's agreeing; then names that leave the format to the content
    // and the spellings --format takes.
    std::vector<Case> cases = {
        {"game.BIN", ""}, {"colours.txt", ""}, {"table", "act"},       {"swatch", ".aco"},
        {"lines", "ASM"}, {"jasc", "pal"},     {"list", "hex"},        {"dump.bin", "gbcpal"},
    };
    // Takes the formats from the program's own table, so a format added there is tested here
    // without a new row. Formats that are only read are skipped, since --out could not produce
    // their files.
    for (const formats::palette::PaletteFormat* format : formats::palette::paletteFormats()) {
        if (!format->writes) {
            continue;
        }
        for (const std::string_view extension : format->extensions) {
            cases.push_back({"game" + std::string(extension), ""});
        }
        // Here the name and --format agree. Taking the first extension relies on each written
        // format having at least one.
        cases.push_back({"named" + std::string(format->extensions.front()), std::string(format->formatName)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.format);
        const std::string file = dir.file(c.file);
        std::vector<std::string> save = {"palette", romPath, "0x100", "--out", file};
        // Without a format the option is left off altogether, so the file name's extension has to
        // decide.
        if (!c.format.empty()) {
            save.insert(save.end(), {"--format", c.format});
        }
        const ToolRun saved = runSprite(save);
        ASSERT_EQ(saved.exitCode, 0) << saved.err;
        const std::string png = dir.file("sprite.png");
        // Neither export nor import is told the format, even where saving was. A file such as
        // "table", written as act, has no extension to go by and must be recognised from what it
        // holds.
        const ToolRun exported = runSprite({"export", romPath, std::to_string(sprite), png, "--palette", file});
        ASSERT_EQ(exported.exitCode, 0) << exported.err;
        EXPECT_EQ(pngPalette(png), kRomColours);

        const std::string targetPath = dir.file("target.gbc");
        // Written afresh for each case, because the previous import turned the target into the
        // source and a second import would then prove nothing.
        writeFile(targetPath, target);
        const ToolRun imported = runSprite({"import", targetPath, std::to_string(sprite), png, "--palette", file});
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
        EXPECT_TRUE(readFile(targetPath) == source) << "the target became the source byte for byte";
        // Clears the saved palette so that a later case using the same name cannot pass by reading
        // this one's file.
        std::filesystem::remove(file);
    }
    // The dump holds the ROM's eight bytes but for bit 15, which is no part
    // of a colour.
    ASSERT_EQ(runSprite({"palette", romPath, "0x100", "--out", dir.file("exact.gbcpal")}).exitCode, 0);
    // Each colour is two bytes, low byte first, so bit 15 is the top bit of every second byte;
    // those are 0x7F, 0x00, 0x7A and 0x7C, all below 0x80.
    EXPECT_EQ(readFile(dir.file("exact.gbcpal")), (Bytes{0xFF, 0x7F, 0x1F, 0x00, 0x01, 0x7A, 0x00, 0x7C}));
}

// A malformed file of each format is refused through the tool with the file
// and the place, and no image is written.
TEST(PaletteRoundTrip, AMalformedFileOfEachFormatIsRefusedWithItsPlace)
{
    const TempDir dir;
    const std::string romPath = dir.file("game.gbc");
    writeFile(romPath, romWithPalette(5));
    Bytes aco = {0x00, 0x01, 0x00, 0x04, 0x00, 0x00};
    // Paired by position with the places below: both lists must keep the same order and length,
    // since the loop indexes one by the size of the other.
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"bad.gpl", textBytes("GIMP Palette\n255 255 255\n1 2\n")},
        {"bad.pal", textBytes("JASC-PAL\n0100\n4\n1 2 3\n")},
        {"bad.hex", textBytes("#FFFFFF\n#12345\n")},
        {"bad.act", Bytes(775, 0)},
        {"bad.aco", aco},
        {"bad.gbcpal", Bytes{0xFF, 0x7F, 0x00, 0x00, 0x1F}},
        {"bad.asm", textBytes("RGB 31, 31, 32\n")},
        {"bad.png", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 'x'}},
    };
    // Each place follows from its file. The .act file has 775 bytes, which is neither accepted
    // size; the .gbcpal file has five, so byte 4 starts a colour without its second half; the .aco
    // file ends two bytes into entry 1.
    const std::vector<std::string> places = {
        "line 3: \"1 2\" is not a colour line",
        "line 4: the file ends after 1 of the 4 colours that line 3 announces",
        "line 2: \"#12345\" is not a colour #RRGGBB",
        "byte 772: an ACT file is 768 or 772 bytes, not 775",
        "entry 1 at byte 4: the file ends at byte 6",
        "byte 4: a Game Boy Color palette is two bytes a colour",
        "line 1: \"32\" is not a value from 0 to 31",
        "as an image: the file is not a readable PNG image",
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].first);
        const std::string file = dir.file(files[i].first);
        writeFile(file, files[i].second);
        const std::string png = dir.file("out.png");
        const ToolRun run = runSprite({"export", romPath, "3", png, "--palette", file});
        EXPECT_EQ(run.exitCode, 1);
        // The path, in quotes, and the place are searched for as one piece, so a message that
        // names the right place for another file does not pass.
        EXPECT_NE(run.err.find("\"" + file + "\", " + places[i]), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("No image was written."), std::string::npos) << run.err;
        EXPECT_FALSE(fileExists(png));
    }
}

// An image painted in the palette, as a paint program saves it: true colour,
// or a palette in another order with entries it does not use.
TEST(ImportWithPalette, ReadsThePalettesColoursWhateverTheImagesPaletteOrder)
{
    const IndexGrid grid = patternGrid(96);
    const Bytes expected = gridBytes(grid);
    std::vector<int> values;
    for (const int index : grid.indices) {
        // Maps each grid index to where its colour sits in the shuffled palette: 0 to 2, 1 to 4, 2
        // to 0 and 3 to 3. For instance, index 1 is stored as 4, and shuffled[4] is kGreen[1]. The
        // two lists must be changed together.
        values.push_back(std::vector<int>{2, 4, 0, 3}[static_cast<std::size_t>(index)]);
    }
    // Entry 1 is a colour outside the greens. No pixel refers to it, so the import must accept the
    // image all the same.
    const std::vector<Argb> shuffled = {kGreen[2], argb(0xFF, 0xC0, 0x80), kGreen[0], kGreen[3], kGreen[1]};
    IndexGrid holes = grid;
    FixtureImage transparent = colourImage(grid, kGreen, Pixels::Rgba);
    // Makes one pixel in every seventh row fully transparent, in a colour the palette lacks, and
    // expects index 0 there whatever the hidden colour. Row 21 changes x = 5, which is element 21
    // * 16 + 5 = 341 of the grid.
    for (int y = 0; y < 96; y += 7) {
        transparent.setPixel(y % 16, y, argb(0x12, 0x34, 0x56, 0));
        holes.indices[static_cast<std::size_t>(y * 16 + y % 16)] = 0;
    }

    const TempDir dir;
    savePng(colourImage(grid, kGreen, Pixels::Rgb), dir.file("rgb.png"));
    writeFile(dir.file("shuffled.png"), handMadePng(16, 96, 8, 3, values, shuffled));
    savePng(transparent, dir.file("transparent.png"));
    const std::vector<std::pair<std::string, Bytes>> images = {
        {"rgb.png", expected}, {"shuffled.png", expected}, {"transparent.png", gridBytes(holes)}};
    for (const auto& [name, bytes] : images) {
        SCOPED_TRACE(name);
        // Each image starts from a fresh ROM; otherwise an earlier import of the same sprite could
        // hide one that wrote nothing.
        const Bytes rom = romWithPalette(7);
        const std::string romPath = dir.file("game.gbc");
        writeFile(romPath, rom);
        const ToolRun run =
            runSprite({"import", romPath, "12", dir.file(name), "--palette", std::string(kGreenList)});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Bytes after = readFile(romPath);
        EXPECT_EQ(spriteBytes(after, 12), bytes);
        Bytes rest = after;
        const auto at = rom::catalogue()[12].baseOffset;
        // Puts the sprite's old 384 bytes (six frames of 64) back into a copy of the result. What
        // still differs from the original ROM must then have been written outside the sprite.
        std::copy(rom.begin() + at, rom.begin() + at + 384, rest.begin() + at);
        EXPECT_TRUE(rest == rom) << "only the sprite's bytes changed";
    }
}

// The message is looked for anywhere in the error output, so a row may begin it partway, at the
// file's name, and leave out the temporary folder's path.
struct ImportRefusal {
    std::string name;
    std::string image;    // a file of the test's folder
    std::string palette;  // --palette's value
    std::string message;
};

// Imports into the same sprite with one thing wrong per case, either in the image or in the
// palette, and expects exit code 1, the exact explanation and an untouched ROM.
TEST(ImportWithPalette, RefusesColoursOutsideThePaletteAndPalettesThatRepeatAColour)
{
    const TempDir dir;
    const IndexGrid grid = patternGrid(96);
    // In the default display colours: the greens cannot read it, however
    // close it is to an export.
    savePng(paletteImage(grid, displayColours()), dir.file("display.png"));
    FixtureImage faded = colourImage(grid, kGreen, Pixels::Rgba);
    // The colour is exactly the third green, so alpha 200 is the only fault, and it must be
    // neither rounded to opaque nor taken as transparent.
    faded.setPixel(3, 50, argb(0x34, 0x68, 0x56, 200));
    savePng(faded, dir.file("faded.png"));
    FixtureImage stray = colourImage(grid, kGreen, Pixels::Rgb);
    // One step of blue away from #346856. A reader that chose the nearest colour would accept it,
    // so this pins exact matching.
    stray.setPixel(9, 70, argb(0x34, 0x68, 0x57));
    savePng(stray, dir.file("stray.png"));
    // A correct image in the greens, used by the remaining cases so that their refusal can come
    // only from the palette.
    savePng(colourImage(grid, kGreen, Pixels::Rgb), dir.file("green.png"));
    writeFile(dir.file("short.gpl"), textBytes("GIMP Palette\n224 248 208\n136 192 112\n52 104 86\n"));

    const std::string greenList(kGreenList);
    // In the case that reads the palette from the ROM, 0x200 is byte 512, and at two bytes a
    // colour the second one lies at byte 514, which is how the message gives them.
    const std::vector<ImportRefusal> cases = {
        {"display colours", "display.png", greenList,
         "display.png\": pixel (0, 0) is palette entry 0 (#FFFFFF), which is none of the palette's colours "
         "(#E0F8D0, #88C070, #346856, #081820). Nothing was written."},
        {"semi-transparent", "faded.png", greenList,
         "faded.png\": pixel (3, 50) is #346856 with alpha 200 of 255; a pixel must be fully opaque or fully "
         "transparent. Nothing was written."},
        {"one value off", "stray.png", greenList, "pixel (9, 70) is #346857, which is none of the palette's colours"},
        {"a colour twice", "green.png", "#E0F8D0,#88C070,#346856,#E0F8D0",
         "--palette \"#E0F8D0,#88C070,#346856,#E0F8D0\": colour 0 (item 1) and colour 3 (item 4) are both #E0F8D0; "
         "reading an image needs four different colours, since pixels of one colour could not be told apart. "
         "Nothing was written."},
        {"the ROM's palette with a colour twice", "green.png", "rom:0x200",
         "the palette at byte 512 of \"" + dir.file("game.gbc") +
             "\": colour 0 (byte 512) and colour 1 (byte 514) are both #FFFFFF; reading an image needs four "
             "different colours"},
        {"a short palette file", "green.png", dir.file("short.gpl"),
         "short.gpl\" ends at line 4 with only 3 colours; a palette needs four. Nothing was written."},
        {"no palette file", "green.png", dir.file("none.gpl"),
         "none.gpl\" cannot be read: it does not exist. Nothing was written."},
    };
    for (const ImportRefusal& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes rom = romWithPalette(8);
        const std::string romPath = dir.file("game.gbc");
        // Restores the ROM before each case, so the unchanged check below is against bytes that no
        // earlier case could have altered.
        writeFile(romPath, rom);
        const ToolRun run = runSprite({"import", romPath, "12", dir.file(c.image), "--palette", c.palette});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(readFile(romPath) == rom) << "the ROM is unchanged";
    }
}

// The folder commands take the palette as export and import do: every image
// of the folder is in its colours, and the folder goes back byte for byte.
TEST(FolderWithPalette, ExportAllAndImportAllCarryTheWholeCatalogue)
{
    const TempDir dir;
    const std::string romPath = dir.file("game.gbc");
    writeFile(romPath, romWithPalette(6));
    // The reference for the checks below: a full import and two refused ones all have to leave
    // exactly these bytes.
    const Bytes rom = readFile(romPath);
    const std::string art = dir.file("art");

    const ToolRun exported = runSprite({"export-all", romPath, art, "--palette", std::string(kGreenList)});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    ASSERT_EQ(runSprite({"export", romPath, "41", dir.file("plain.png")}).exitCode, 0);
    // One sprite stands for the folder here. The indices are compared with a single export of
    // sprite 41, which ties export-all to what export writes.
    EXPECT_EQ(pngPalette(art + "/41-surfing-zibb.png"), kGreen);
    EXPECT_EQ(fileIndices(art + "/41-surfing-zibb.png"), fileIndices(dir.file("plain.png")));

    const ToolRun imported = runSprite({"import-all", romPath, art, "--palette", std::string(kGreenList)});
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    // The output has to begin with this text; searching for it anywhere would also accept "10
    // frames changed".
    EXPECT_EQ(imported.out.rfind("0 frames changed", 0), 0u) << imported.out;
    EXPECT_EQ(readFile(romPath), rom);

    // In another palette the green images are refused, every one of them.
    const ToolRun refused = runSprite({"import-all", romPath, art, "--palette", "rom:0x100"});
    EXPECT_EQ(refused.exitCode, 1);
    // The count covers the whole catalogue, so the command must go on through the folder after the
    // first refused image and not stop there.
    EXPECT_NE(refused.err.find("68 images were refused."), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("Nothing was written"), std::string::npos) << refused.err;
    // This palette repeats a colour, so the palette itself is refused, with a different reason
    // from the wrong colours above.
    const ToolRun repeated = runSprite({"import-all", romPath, art, "--palette", "rom:0x200"});
    EXPECT_EQ(repeated.exitCode, 1);
    EXPECT_NE(repeated.err.find("reading an image needs four different colours"), std::string::npos) << repeated.err;
    EXPECT_EQ(readFile(romPath), rom);
}

}  // namespace
}  // namespace clitest
