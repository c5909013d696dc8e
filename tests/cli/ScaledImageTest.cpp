/*
 * Exports sprites enlarged by a whole factor, imports them back and checks that the ROM comes out
 * byte for byte as it was, then checks which images are refused. The round trips make a demo ROM
 * in a temporary directory, export with --scale, import into a copy whose sprite bytes were
 * zeroed, and compare the whole copy with the original ROM. The refusal tests give images with
 * mixed blocks or sizes that fit no factor, and expect a message with the place or size and an
 * unchanged ROM. The last test calls the library directly, with no ROM and no command run.
 */
#include "exchange/ScaledImages.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/cli/commands/DemoRom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace clitest {
namespace {

// A ROM with the given sprites' frames cleared, so that an import that puts
// them back is seen.
std::string clearedCopy(const TempDir& dir, const Bytes& rom, const std::vector<int>& sprites, const std::string& name)
{
    Bytes cleared = rom;
    for (const int sprite : sprites) {
        // Zeroes 384 bytes from the start of frame 0, six frames of 64 bytes (16x16 pixels at 2
        // bits each). This relies on a sprite's frames lying one after another in the ROM.
        std::fill_n(cleared.begin() + static_cast<std::ptrdiff_t>(frameByte(sprite, 0, 0)), 6 * 64, std::uint8_t{0});
    }
    const std::string path = dir.file(name);
    writeFile(path, cleared);
    return path;
}

TEST(ScaledImages, AnExportAtEveryScaleIsTheOneAt1xEnlargedAndImportsBackByteForByte)
{
    const TempDir dir;
    const std::string romPath = demoRom(dir);
    const Bytes rom = readFile(romPath);
    const int sprite = 5;
    ASSERT_EQ(runSprite({"export", romPath, std::to_string(sprite), dir.file("1x.png")}).exitCode, 0);
    // The export without --scale is the reference for all the scales below, so an explicit --scale
    // 1 must match it too.
    const IndexGrid base = readIndices(dir.file("1x.png"));

    for (const int scale : {1, 2, 3, 16}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        const std::string image = dir.file("sprite-" + std::to_string(scale) + ".png");
        const ToolRun exported = runSprite({"export", romPath, std::to_string(sprite), image, "--scale", std::to_string(scale)});
        ASSERT_EQ(exported.exitCode, 0) << exported.err;
        const IndexGrid grid = readIndices(image);
        // The size has to hold before the pixel loop runs, since x / scale and y / scale stay
        // inside the 16x96 reference only for a grid of exactly this size.
        ASSERT_EQ(grid.width, 16 * scale);
        ASSERT_EQ(grid.height, 96 * scale);
        for (int y = 0; y < grid.height; ++y) {
            for (int x = 0; x < grid.width; ++x) {
                // Integer division finds the source pixel: at scale 3, pixel (7, 10) must have the
                // colour of pixel (2, 3) at 1x.
                ASSERT_EQ(grid.at(x, y), base.at(x / scale, y / scale)) << "pixel " << x << "," << y;
            }
        }

        // The target is cleared again for each scale, so bytes restored by one scale cannot make
        // the next one pass.
        const std::string target = clearedCopy(dir, rom, {sprite}, "target.gbc");
        // The import is not told the scale; it has to work it out from the size of the image.
        const ToolRun imported = runSprite({"import", target, std::to_string(sprite), image});
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
        EXPECT_EQ(readFile(target), rom);
    }
}

TEST(ScaledImages, OneFrameEnlargedImportsBackIntoThatFrameAlone)
{
    const TempDir dir;
    const std::string romPath = demoRom(dir);
    const Bytes rom = readFile(romPath);
    const std::string image = dir.file("frame.png");
    ASSERT_EQ(runSprite({"export", romPath, "9", image, "--frame", "4", "--scale", "5"}).exitCode, 0);
    const IndexGrid grid = readIndices(image);
    EXPECT_EQ(grid.width, 80);
    EXPECT_EQ(grid.height, 80);

    // Two equal cleared copies are made: one takes the import, the other stays as the base from
    // which the expected bytes are built.
    const std::string target = clearedCopy(dir, rom, {9}, "target.gbc");
    const std::string cleared = clearedCopy(dir, rom, {9}, "cleared.gbc");
    const ToolRun imported = runSprite({"import", target, "9", image, "--frame", "4"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    // The cleared sprite with its frame 4 back, and nothing else changed.
    Bytes expected = readFile(cleared);
    // A frame is 64 bytes, so this puts back frame 4 and leaves the other five frames of sprite 9
    // zeroed. An import that wrote more than the one frame would differ from it.
    std::copy_n(rom.begin() + static_cast<std::ptrdiff_t>(frameByte(9, 4, 0)), 64,
                expected.begin() + static_cast<std::ptrdiff_t>(frameByte(9, 4, 0)));
    EXPECT_EQ(readFile(target), expected);
}

TEST(ScaledImages, AFolderExportedEnlargedImportsBackByteForByte)
{
    const TempDir dir;
    const std::string romPath = demoRom(dir);
    const Bytes rom = readFile(romPath);
    for (const int scale : {2, 3}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        const std::string folder = dir.file("art-" + std::to_string(scale));
        const ToolRun exported = runSprite({"export-all", romPath, folder, "--scale", std::to_string(scale)});
        ASSERT_EQ(exported.exitCode, 0) << exported.err;
        EXPECT_EQ(readIndices(folder + "/00-hero-walking.png").width, 16 * scale);

        // Three sprites are cleared to show that the import writes; the others must come through
        // it with the bytes they had.
        const std::string target = clearedCopy(dir, rom, {0, 7, 67}, "target.gbc");
        const ToolRun imported = runSprite({"import-all", target, folder});
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
        EXPECT_EQ(readFile(target), rom);
    }
}

// One pixel of an image enlarged twice is changed: its block then holds two
// colours, and both commands refuse the image with the block's place.
TEST(ScaledImages, ABlockOfTwoColoursIsRefusedWithItsPlaceAndNothingIsWritten)
{
    const TempDir dir;
    const std::string romPath = demoRom(dir);
    const std::string folder = dir.file("art");
    ASSERT_EQ(runSprite({"export-all", romPath, folder, "--scale", "2"}).exitCode, 0);
    const std::string image = folder + "/03-prof-brenlow.png";
    IndexGrid grid = readIndices(image);
    ASSERT_EQ(grid.width, 32);
    const int x = 5;
    const int y = 9;
    // Adding 1 modulo 4 gives a different colour that is still within 0 to 3. At scale 2, pixel
    // (5, 9) is the bottom right corner of block (5 / 2, 9 / 2) = (2, 4), which covers pixels (4,
    // 8) to (5, 9).
    grid.indices[static_cast<std::size_t>(y * grid.width + x)] = (grid.at(x, y) + 1) % 4;
    // Saving over the exported file lets the same bad image serve both the single import and the
    // folder import.
    savePng(paletteImage(grid, displayColours()), image);
    const Bytes before = readFile(romPath);

    struct Case {
        std::vector<std::string> arguments;
        std::string name;
    };
    const std::vector<Case> cases = {
        {{"import", romPath, "3", image}, "\"" + image + "\""},
        {{"import-all", romPath, folder}, "\"" + image + "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
        const ToolRun run = runSprite(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.name + ": the 2 x 2 block at (2, 4), pixels (4, 8) to (5, 9), holds two"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("Nothing was written"), std::string::npos) << run.err;
        // The changed pixel differs from the ROM, so writing sprite 3 in spite of the refusal
        // would show here.
        EXPECT_EQ(readFile(romPath), before);
    }
}

// An image that is no whole multiple of the sprite's size is refused by its size.
TEST(ScaledImages, AnImageOfNoWholeFactorIsRefusedBySize)
{
    const TempDir dir;
    const std::string romPath = demoRom(dir);
    const Bytes before = readFile(romPath);
    struct Case {
        int width;
        int height;
    };
    // In turn: twice the width at single height, a height just short of 192, a factor of 17 where
    // 16 is the largest, and 3 times the width with 2 times the height.
    for (const Case c : {Case{32, 96}, Case{32, 190}, Case{272, 1632}, Case{48, 192}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // One colour throughout means that no block can be mixed, which leaves the size as the
        // reason to refuse.
        IndexGrid grid{c.width, c.height, std::vector<int>(static_cast<std::size_t>(c.width * c.height), 0)};
        const std::string image = dir.file("odd.png");
        savePng(paletteImage(grid, displayColours()), image);
        const ToolRun run = runSprite({"import", romPath, "3", image});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("is " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                               " pixels; a whole sprite needs 16x96, or that enlarged 2 to 16 times."),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(readFile(romPath), before);
    }
}

// Read without a size check first, an image of no whole factor is refused by
// its size rather than taken apart.
TEST(ScaledImages, FramesOfAnImageOfNoWholeFactorAreRefusedBySize)
{
    struct Case {
        int width;
        int height;
    };
    // In turn: empty, half a frame wide, 1.25 times both ways, and two images of factor 2 whose
    // heights are 6.25 and 3.25 frames of 32 pixels.
    for (const Case c : {Case{0, 0}, Case{8, 96}, Case{20, 120}, Case{32, 200}, Case{32, 104}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        formats::image::Image image;
        image.width = c.width;
        image.height = c.height;
        image.indexed = true;
        image.palette = displayColours();
        // The index count matches the stated size, and is zero for the 0x0 image, so the image is
        // consistent in itself.
        image.indices.assign(static_cast<std::size_t>(c.width * c.height), 0);
        const exchange::ImageFrames frames = exchange::framesFromScaledImage(image, {});
        EXPECT_EQ(frames.refusal, "its size, " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                                      ", is no whole multiple of a 16-pixel-wide column of frames");
        EXPECT_TRUE(frames.frames.empty());
    }
}

}  // namespace
}  // namespace clitest
