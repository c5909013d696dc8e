/*
 * Checks that sprites survive the trip between ROM and PNG in both directions, by running the
 * export and import commands on temporary files. One test carries bytes from a source ROM through
 * a PNG into a different target ROM. Another starts from PNGs of many kinds and expects the same
 * indices back after import and export. Since a matching mistake in both commands would cancel out
 * in a round trip, a further test compares imported pixels with tile bytes worked out by hand. The
 * last covers a frame in a short ROM.
 */
#include "tests/cli/CliTestSupport.h"

#include "rom/Catalogue.h"
#include "rom/FrameMath.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace clitest {
namespace {

// Adds the --frame option when a frame is given; with none, the command works on the whole sprite.
// One case can thus drive export and import with the same choice.
std::vector<std::string> withFrame(std::vector<std::string> arguments, std::optional<int> frame)
{
    if (frame) {
        arguments.insert(arguments.end(), {"--frame", std::to_string(*frame)});
    }
    return arguments;
}

// rom with the bytes of the given frames replaced, the rest as it was.
Bytes withSpriteBytes(Bytes rom, int sprite, int firstFrame, const Bytes& bytes)
{
    // The copy starts at firstFrame and runs for as many bytes as are given, so 384 bytes from
    // frame 0 cover all six frames of 64. The range must lie inside rom; nothing here checks it.
    const auto at = rom::frameOffset(rom::catalogue()[static_cast<std::size_t>(sprite)].baseOffset, firstFrame);
    std::copy(bytes.begin(), bytes.end(), rom.begin() + at);
    return rom;
}

// An empty frame means the whole sprite.
struct SpriteCase {
    int sprite;
    std::optional<int> frame;
};

// The two ROMs are filled from different seeds, so bytes that match afterwards must have come
// through the PNG.
TEST(RoundTrip, ExportThenImportCarriesEveryByteOfTheSprite)
{
    // Whole sprites at both ends of the catalogue and one between, then single frames: the first
    // and last of sprite 24, and one from the middle of sprite 55.
    const std::vector<SpriteCase> cases = {{0, std::nullopt}, {41, std::nullopt}, {67, std::nullopt},
                                           {24, 0},           {24, 5},           {55, 2}};
    for (const SpriteCase& c : cases) {
        // Shows -1 as the frame when the whole sprite is used.
        SCOPED_TRACE(testing::Message() << "sprite " << c.sprite << " frame " << c.frame.value_or(-1));
        const TempDir dir;
        const Bytes source = patternBytes(kFullRomSize, 11);
        const Bytes target = patternBytes(kFullRomSize, 22);
        writeFile(dir.file("source.gbc"), source);
        writeFile(dir.file("target.gbc"), target);
        const std::string png = dir.file("sprite.png");
        const std::string sprite = std::to_string(c.sprite);

        const ToolRun exported = runSprite(withFrame({"export", dir.file("source.gbc"), sprite, png}, c.frame));
        ASSERT_EQ(exported.exitCode, 0) << exported.err;
        const ToolRun imported = runSprite(withFrame({"import", dir.file("target.gbc"), sprite, png}, c.frame));
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
        EXPECT_EQ(imported.out, "");
        EXPECT_EQ(imported.err, "");

        const int first = c.frame.value_or(0);
        const int count = c.frame ? 1 : 6;
        const Bytes moved = spriteBytes(source, c.sprite, first, count);
        // If the target already held these bytes, an import that wrote nothing would pass.
        ASSERT_NE(spriteBytes(target, c.sprite, first, count), moved) << "the fixtures must differ";
        // Compares the whole ROM, so a stray write outside the sprite fails as surely as a wrong
        // byte inside it.
        EXPECT_EQ(readFile(dir.file("target.gbc")), withSpriteBytes(target, c.sprite, first, moved));
        EXPECT_EQ(readFile(dir.file("source.gbc")), source);
    }
}

// A way to write a grid of indices as a PNG. The expected colour type guards the fixture itself,
// in case the image writer picks another format than the one meant.
struct ImageKind {
    std::string name;
    int indexCount;  // the indices the image can hold
    std::function<void(const IndexGrid&, const std::string& path)> write;
    int colourType;  // the PNG colour type the fixture must have
};

// The table of PNG kinds that import must understand. Each writer draws the same indices in its
// own form: by palette entry, by colour, by grey level or with transparency.
std::vector<ImageKind> imageKinds()
{
    // Lightest first, so index 0 is white and index 3 black. The writers that need the list
    // capture it by copy, because they are called after this function has returned.
    const std::vector<Argb> greys = {argb(0xFF, 0xFF, 0xFF), argb(0xAA, 0xAA, 0xAA), argb(0x55, 0x55, 0x55),
                               argb(0x00, 0x00, 0x00)};
    return {
        {"palette of four other colours", 4,
         [](const IndexGrid& grid, const std::string& path) {
             // None of these is a grey, so the expected result rests on the entry number: pixel
             // value 2 must come back as index 2 whatever its colour.
             savePng(paletteImage(grid, {argb(0, 0, 255), argb(0, 255, 0), argb(255, 0, 255), argb(255, 255, 0)}),
                     path);
         },
         3},
        // Read by colour, as it looks: pixel value 3 - k shows display colour k.
        {"palette of the display colours in reverse", 4,
         [](const IndexGrid& grid, const std::string& path) {
             std::vector<Argb> reversed = displayColours();
             std::reverse(reversed.begin(), reversed.end());
             IndexGrid values = grid;
             for (int& value : values.indices) {
                 // Index 0 becomes value 3, and entry 3 of the reversed palette is display colour
                 // 0. An import that took the raw value would return 3 instead of 0.
                 value = 3 - value;
             }
             savePng(paletteImage(values, reversed), path);
         },
         3},
        {"palette of two colours, one bit a pixel", 2,
         [](const IndexGrid& grid, const std::string& path) {
             savePng(paletteImage(grid, {argb(10, 20, 30), argb(200, 100, 0)}), path);
         },
         3},
        {"palette of four, two bits a pixel, made by hand", 4,
         [](const IndexGrid& grid, const std::string& path) {
             // The 2 is the bit depth and the 3 the PNG colour type for a palette.
             writeFile(path, handMadePng(grid.width, grid.height, 2, 3, grid.indices,
                                         {argb(1, 2, 3), argb(4, 5, 6), argb(7, 8, 9), argb(10, 11, 12)}));
         },
         3},
        // More than four entries: each pixel goes by its colour, so the greys
        // at entries 4 and 5 stand for indices 1 and 2.
        {"palette of six entries", 4,
         [greys](const IndexGrid& grid, const std::string& path) {
             std::vector<Argb> colours = displayColours();
             colours.insert(colours.end(), {greys[1], greys[2]});
             FixtureImage image = paletteImage(grid, colours);
             for (int y = 0; y < grid.height; ++y) {
                 // Only odd columns change: index 1 becomes entry 4 and index 2 becomes entry 5.
                 // Even columns keep entries 1 and 2, so one image holds both colours for the same
                 // index.
                 for (int x = 1; x < grid.width; x += 2) {
                     if (grid.at(x, y) == 1 || grid.at(x, y) == 2) {
                         image.setPixel(x, y, static_cast<std::uint32_t>(grid.at(x, y) + 3));
                     }
                 }
             }
             savePng(image, path);
         },
         3},
        {"true colour in the display colours", 4,
         [](const IndexGrid& grid, const std::string& path) { savePng(colourImage(grid, displayColours()), path); },
         2},
        {"true colour in greys", 4,
         [greys](const IndexGrid& grid, const std::string& path) { savePng(colourImage(grid, greys), path); }, 2},
        {"greys and display colours mixed", 4,
         [greys](const IndexGrid& grid, const std::string& path) {
             FixtureImage image = colourImage(grid, displayColours());
             // Even rows are grey and odd rows keep the display colours, so neither set alone
             // explains the whole image.
             for (int y = 0; y < grid.height; y += 2) {
                 for (int x = 0; x < grid.width; ++x) {
                     image.setPixel(x, y, greys[grid.at(x, y)]);
                 }
             }
             savePng(image, path);
         },
         2},
        {"transparent background", 4,
         [](const IndexGrid& grid, const std::string& path) {
             std::vector<Argb> colours = displayColours();
             // Alpha 0 marks the background; the colour beneath is an arbitrary one that must not
             // stop the pixel from reading as index 0.
             colours[0] = argb(0x12, 0x34, 0x56, 0);
             savePng(colourImage(grid, colours, Pixels::Rgba), path);
         },
         6},
        {"eight-bit grey", 4,
         [greys](const IndexGrid& grid, const std::string& path) {
             savePng(colourImage(grid, greys, Pixels::Grey), path);
         },
         0},
        // Grey 3 is white, so index 0; a palette reading would take it as 3.
        {"two-bit grey, made by hand", 4,
         [](const IndexGrid& grid, const std::string& path) {
             std::vector<int> values;
             for (const int index : grid.indices) {
                 // Index 1 is stored as 2, which at two bits is the grey 0xAA.
                 values.push_back(3 - index);
             }
             writeFile(path, handMadePng(grid.width, grid.height, 2, 0, values));
         },
         0},
    };
}

// Each kind is tried on a whole sprite and on a single frame. Besides the indices, the test checks
// that import left the rest of the ROM alone.
TEST(RoundTrip, ImportThenExportGivesBackTheImagesIndices)
{
    for (const ImageKind& kind : imageKinds()) {
        for (const std::optional<int> frame : {std::optional<int>(), std::optional<int>(4)}) {
            SCOPED_TRACE(kind.name + (frame ? ", one frame" : ", whole sprite"));
            const TempDir dir;
            const std::string romPath = dir.file("rom.gbc");
            const Bytes rom = patternBytes(kFullRomSize, 33);
            writeFile(romPath, rom);
            // A frame is 16 pixels high and the six of a sprite are stacked, giving 96. The grid
            // stays within the indices this kind can hold, so two colours get only 0 and 1.
            const IndexGrid grid = patternGrid(frame ? 16 : 96, kind.indexCount);
            ASSERT_NO_FATAL_FAILURE(kind.write(grid, dir.file("in.png")));
            const std::vector<PngChunk> chunks = pngChunks(readFile(dir.file("in.png")));
            ASSERT_FALSE(chunks.empty());
            // The first chunk of a PNG is its header: four bytes of width, four of height, the bit
            // depth at 8 and the colour type at 9.
            ASSERT_EQ(chunks.front().data.at(9), kind.colourType) << "the fixture is not the kind it claims";

            const ToolRun imported = runSprite(withFrame({"import", romPath, "30", dir.file("in.png")}, frame));
            ASSERT_EQ(imported.exitCode, 0) << imported.err;
            const ToolRun exported = runSprite(withFrame({"export", romPath, "30", dir.file("out.png")}, frame));
            ASSERT_EQ(exported.exitCode, 0) << exported.err;
            const IndexGrid back = readIndices(dir.file("out.png"));
            EXPECT_EQ(back.height, grid.height);
            EXPECT_EQ(back.indices, grid.indices);

            const int count = frame ? 1 : 6;
            // Blanking the imported range in both the old and new ROM leaves only the bytes
            // outside it to compare. A frame takes 64 bytes: 16 by 16 pixels at two bits each.
            const Bytes blank(static_cast<std::size_t>(64 * count), 0);
            EXPECT_EQ(withSpriteBytes(readFile(romPath), 30, frame.value_or(0), blank),
                      withSpriteBytes(rom, 30, frame.value_or(0), blank))
                << "bytes outside the imported frames changed";
        }
    }
}

// A row whose indices are 0, 2, 3, 3, 3, 3, 2, 0 is stored as the low
// plane 0x3C and the high plane 0x7E.
TEST(RoundTrip, ImportStoresTheGameBoyTileFormat)
{
    const TempDir dir;
    const std::string romPath = dir.file("rom.gbc");
    const Bytes rom = patternBytes(kFullRomSize, 44);
    writeFile(romPath, rom);

    // The marks sit at corners of the tile layout, so swapped tiles, rows, planes or bit order
    // would change the expected bytes.
    IndexGrid grid;
    grid.height = 16;
    grid.indices.assign(16 * 16, 0);
    const std::vector<int> row = {0, 2, 3, 3, 3, 3, 2, 0};
    for (int x = 0; x < 8; ++x) {
        grid.indices[static_cast<std::size_t>(x)] = row[static_cast<std::size_t>(x)];  // tile 0, row 0
        // Row 15, column 8 of the image is the bottom row of the lower right tile.
        grid.indices[static_cast<std::size_t>(15 * 16 + 8 + x)] = row[static_cast<std::size_t>(x)];  // tile 3, row 7
    }
    grid.indices[static_cast<std::size_t>(8)] = 1;  // tile 1, row 0, leftmost pixel
    ASSERT_NO_FATAL_FAILURE(savePng(colourImage(grid, displayColours()), dir.file("in.png")));

    const ToolRun run = runSprite({"import", romPath, "2", dir.file("in.png"), "--frame", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    Bytes expected(64, 0);
    expected[0] = 0x3C;
    expected[1] = 0x7E;
    // Tile 1 starts at byte 16. Its leftmost pixel is the top bit, and index 1 sets only the low
    // plane, so byte 17 stays 0.
    expected[16] = 0x80;
    // Tile 3 starts at byte 48, and its row 7 lies 14 bytes in, at two bytes a row.
    expected[48 + 14] = 0x3C;
    expected[48 + 15] = 0x7E;
    EXPECT_EQ(readFile(romPath), withSpriteBytes(rom, 2, 1, expected));
}

// Import must accept a ROM that ends early as long as the chosen frame lies inside it.
TEST(RoundTrip, AFrameInsideAShortRomImports)
{
    const TempDir dir;
    const std::string romPath = dir.file("short.gbc");
    const Bytes rom = patternBytes(817100, 55);
    writeFile(romPath, rom);
    const IndexGrid grid = patternGrid(16);
    ASSERT_NO_FATAL_FAILURE(savePng(colourImage(grid, displayColours()), dir.file("in.png")));

    const ToolRun imported = runSprite({"import", romPath, "67", dir.file("in.png"), "--frame", "4"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    // The file must be neither padded nor cut by the import.
    EXPECT_EQ(readFile(romPath).size(), rom.size());
    const ToolRun exported = runSprite({"export", romPath, "67", dir.file("out.png"), "--frame", "4"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(readIndices(dir.file("out.png")).indices, grid.indices);
}

}  // namespace
}  // namespace clitest
