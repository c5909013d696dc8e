#include "tests/cli/CliTestSupport.h"
#include "tests/support/AsepriteBytes.h"

#include "rom/Catalogue.h"
#include "rom/FrameMath.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

// Aseprite files through the tool: exported and imported back byte for byte,
// files as the paint program saves them imported as they look, and each
// refusal leaving the ROM as it was.
namespace clitest {
namespace {

namespace ase = testsupport::ase;

constexpr const char* kPalette = "#E0F8D0,#88C070,#346856,#081820";

// Sprite 0's label as a tag's name holds it: its length as a word, then the text.
const std::string kHeroTag("\x0E\x00" "0-Hero Walking", 16);

std::string demoRom(const TempDir& dir, const std::string& name = "demo.gbc")
{
    const std::string path = dir.file(name);
    const ToolRun made = runProgram(BRIMVALE_MAKE_DEMO_ROM, {path});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return path;
}

// The ROM with every byte of every sprite inverted, so that an import that
// leaves a frame alone shows.
Bytes invertedSprites(Bytes rom)
{
    for (const rom::CatalogueEntry& entry : rom::catalogue()) {
        for (int frame = 0; frame < rom::kFramesPerSprite; ++frame) {
            const auto at = static_cast<std::size_t>(rom::frameOffset(entry.baseOffset, frame));
            for (std::size_t i = 0; i < 64; ++i) rom[at + i] = static_cast<std::uint8_t>(~rom[at + i]);
        }
    }
    return rom;
}

ino_t inodeOf(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_ino;
}

struct FolderCase {
    std::string scale;
    std::optional<std::string> palette;
};

// Every sprite of the demo ROM goes out as an Aseprite file and back into a
// ROM whose sprites all differ, at each scale and in a palette of the
// user's; the folder read back unchanged into the ROM it came from writes
// nothing at all.
TEST(AsepriteExchange, EverySpriteGoesOutAndBackThroughAFolderByteForByte)
{
    const TempDir dir;
    const std::string demo = demoRom(dir);
    const Bytes original = readFile(demo);
    for (const FolderCase& c : {FolderCase{"1", {}}, FolderCase{"2", {}}, FolderCase{"16", {}}, FolderCase{"2", kPalette}}) {
        SCOPED_TRACE("scale " + c.scale + (c.palette ? " with a palette" : ""));
        const std::string folder = dir.file("art" + c.scale + (c.palette ? "p" : ""));
        std::vector<std::string> exportAll = {"export-all", demo, folder, "--format", "aseprite", "--scale", c.scale};
        if (c.palette) exportAll.insert(exportAll.end(), {"--palette", *c.palette});
        const ToolRun exported = runSprite(exportAll);
        ASSERT_EQ(exported.exitCode, 0) << exported.err;
        const Bytes hero = readFile(folder + "/00-hero-walking.aseprite");
        EXPECT_NE(std::string(hero.begin(), hero.end()).find(kHeroTag), std::string::npos)
            << "the tag names the sprite";
        const Bytes manifest = readFile(folder + "/manifest.txt");
        EXPECT_NE(std::string(manifest.begin(), manifest.end()).find("\t00-hero-walking.aseprite\n"), std::string::npos);
        EXPECT_FALSE(fileExists(folder + "/00-hero-walking.png"));

        const std::string target = dir.file("target.gbc");
        writeFile(target, invertedSprites(original));
        const ToolRun imported = runSprite({"import-all", target, folder});
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
        EXPECT_TRUE(readFile(target) == original) << "the ROM is not the demo ROM again";

        const ino_t before = inodeOf(demo);
        const ToolRun unchanged = runSprite({"import-all", demo, folder});
        ASSERT_EQ(unchanged.exitCode, 0) << unchanged.err;
        EXPECT_EQ(unchanged.out, "0 frames changed in 0 sprites of " + std::to_string(rom::catalogue().size()) + ".\n");
        EXPECT_EQ(inodeOf(demo), before) << "the ROM was written anew";
        EXPECT_TRUE(readFile(demo) == original);
    }
}

std::vector<std::string> joined(std::vector<std::string> arguments, const std::vector<std::string>& more)
{
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// export and import of one sprite: a few whole at 1, 2 and 16, and one frame
// of every sprite with --frame, the scale and the palette taking turns.
TEST(AsepriteExchange, SpritesAndFramesGoOutAndBackThroughExportAndImport)
{
    const TempDir dir;
    const std::string demo = demoRom(dir);
    const Bytes original = readFile(demo);
    const Bytes inverted = invertedSprites(original);
    const std::string target = dir.file("target.gbc");
    const std::vector<std::string> scales = {"1", "2", "16"};
    const int sprites = static_cast<int>(rom::catalogue().size());
    for (int sprite = 0; sprite < sprites; ++sprite) {
        SCOPED_TRACE("sprite " + std::to_string(sprite));
        const std::string index = std::to_string(sprite);
        const std::vector<std::string> options = {"--scale", scales[static_cast<std::size_t>(sprite) % scales.size()]};
        const std::vector<std::string> palette =
            sprite % 2 == 0 ? std::vector<std::string>{} : std::vector<std::string>{"--palette", kPalette};
        writeFile(target, inverted);
        if (sprite < 3) {
            const std::string whole = dir.file("whole.aseprite");
            ASSERT_EQ(runSprite(joined(joined({"export", demo, index, whole}, options), palette)).exitCode, 0);
            const ToolRun imported = runSprite(joined({"import", target, index, whole}, palette));
            ASSERT_EQ(imported.exitCode, 0) << imported.err;
            EXPECT_EQ(spriteBytes(readFile(target), sprite), spriteBytes(original, sprite));
            writeFile(target, inverted);
        }
        // One frame alone: only that frame changes.
        const int frame = sprite % rom::kFramesPerSprite;
        const std::vector<std::string> frameOption = {"--frame", std::to_string(frame)};
        const std::string one = dir.file("one.ase");
        ASSERT_EQ(runSprite(joined(joined(joined({"export", demo, index, one}, frameOption), options), palette)).exitCode, 0);
        const ToolRun imported = runSprite(joined(joined({"import", target, index, one}, frameOption), palette));
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
        const Bytes after = readFile(target);
        EXPECT_EQ(spriteBytes(after, sprite, frame, 1), spriteBytes(original, sprite, frame, 1));
        const int other = (frame + 1) % rom::kFramesPerSprite;
        EXPECT_EQ(spriteBytes(after, sprite, other, 1), spriteBytes(inverted, sprite, other, 1));
    }
}

// With --frame K, frame K of a file of six frames is the one taken.
TEST(AsepriteExchange, FrameKOfSixIsTakenWithFrameK)
{
    const TempDir dir;
    const std::string demo = demoRom(dir);
    const Bytes original = readFile(demo);
    const std::string six = dir.file("six.aseprite");
    ASSERT_EQ(runSprite({"export", demo, "5", six}).exitCode, 0);
    const std::string target = dir.file("target.gbc");
    writeFile(target, invertedSprites(original));
    const ToolRun imported = runSprite({"import", target, "7", six, "--frame", "4"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(spriteBytes(readFile(target), 7, 4, 1), spriteBytes(original, 5, 4, 1));
}

const std::vector<std::uint32_t> kDisplay = {0xFFFFFFFF, 0xFFFFC080, 0xFFFF0000, 0xFF000000};

ase::Frame frameOf(std::vector<ase::Bytes> chunks) { return ase::Frame{std::move(chunks), 100}; }

// A file as the editor saves one that a user painted: an RGBA sprite with
// a paper layer and an ink layer whose cel sits off the canvas's corner,
// frames after the first linking the paper, and unknown chunks about.
TEST(AsepriteExchange, AFileAsTheEditorSavesItImportsAsItLooks)
{
    const TempDir dir;
    const std::string demo = demoRom(dir);
    ase::Bytes paper;
    for (int i = 0; i < 256; ++i) paper.insert(paper.end(), {0xFF, 0xC0, 0x80, 0xFF});  // index 1
    ase::Bytes ink;
    for (int i = 0; i < 16; ++i) ink.insert(ink.end(), {0x00, 0x00, 0x00, static_cast<std::uint8_t>(i % 5 == 0 ? 0xFF : 0)});
    std::vector<ase::Frame> frames;
    frames.push_back(frameOf({ase::chunk(0x2007, ase::filled(16, 1, 0)), ase::layerChunk({"Paper"}), ase::layerChunk({"Ink"}),
                              ase::tagsChunk("walk", 0, 5), ase::compressedCel(0, 0, 0, 16, 16, paper),
                              ase::compressedCel(1, -2, -2, 4, 4, ink)}));
    for (unsigned f = 1; f < 6; ++f) {
        frames.push_back(frameOf({ase::linkedCel(0, 0), ase::chunk(0x2020, {0, 0, 0, 0}),
                                  ase::rawCel(1, 15, static_cast<int>(f), 4, 4, ink)}));
    }
    const std::string file = dir.file("painted.aseprite");
    writeFile(file, ase::File{16, 16, 32, 1, 0, frames}.bytes());
    const ToolRun imported = runSprite({"import", demo, "3", file});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    const std::string back = dir.file("back.png");
    ASSERT_EQ(runSprite({"export", demo, "3", back}).exitCode, 0);
    const IndexGrid grid = readIndices(back);
    for (int frame = 0; frame < 6; ++frame) {
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // The ink's pixels 0, 5, 10 and 15 of its 4 x 4 cel are black.
                const auto inked = [](int cx, int cy) { return cx >= 0 && cx < 4 && cy >= 0 && cy < 4 && (cy * 4 + cx) % 5 == 0; };
                const bool black = frame == 0 ? inked(x + 2, y + 2) : inked(x - 15, y - frame);
                EXPECT_EQ(grid.at(x, frame * 16 + y), black ? 3 : 1) << "frame " << frame << " (" << x << ", " << y << ")";
            }
        }
    }
}

struct Refused {
    std::string name;
    ase::Bytes bytes;
    std::string message;  // a part of the refusal: the place
};

std::vector<Refused> refusedFiles()
{
    const ase::Bytes palette = ase::paletteChunk(kDisplay);
    const ase::Bytes background = ase::layerChunk({"Background", ase::kVisible | ase::kBackground});
    const ase::Bytes under = ase::compressedCel(0, 0, 0, 16, 16, ase::filled(16, 16, 1));
    const auto sixFrames = [&](std::vector<ase::Bytes> first, std::uint32_t flags = 1) {
        std::vector<ase::Frame> frames = {frameOf(std::move(first))};
        for (int f = 1; f < 6; ++f) frames.push_back(frameOf({ase::linkedCel(0, 0)}));
        return ase::File{16, 16, 8, flags, 0, frames}.bytes();
    };
    // Frame 3 holds a pixel of a sixth colour at (6, 2), enlarged n times;
    // or, with side 1, one pixel of the block of a colour of the four.
    const auto odd = [&background](unsigned n, unsigned side = 0, std::uint8_t index = 5) {
        std::vector<ase::Frame> frames = {
            frameOf({ase::paletteChunk({0xFFFFFFFF, 0xFFFFC080, 0xFFFF0000, 0xFF000000, 0xFF00FF00, 0xFF123456}), background,
                     ase::layerChunk({"Odd"}), ase::rawCel(0, 0, 0, 16 * n, 16 * n, ase::filled(16 * n, 16 * n, 0))})};
        for (int f = 1; f < 6; ++f) frames.push_back(frameOf({ase::linkedCel(0, 0)}));
        const unsigned cel = side == 0 ? n : side;
        frames[3].chunks.push_back(
            ase::rawCel(1, static_cast<int>(6 * n), static_cast<int>(2 * n), cel, cel, ase::filled(cel, cel, index)));
        return ase::File{16 * n, 16 * n, 8, 1, 0, frames}.bytes();
    };
    std::vector<ase::Frame> five(5, frameOf({palette}));
    std::vector<ase::Frame> large(6, frameOf({palette}));
    return {
        {"a blend mode", sixFrames({palette, background, ase::layerChunk({"Shadow", ase::kVisible, 0, 0, 1}), under,
                                    ase::rawCel(1, 4, 9, 1, 1, {3})}),
         "layer \"Shadow\", frame 0, pixel (4, 9): the layer's blend mode is multiply"},
        {"an opacity", sixFrames({palette, background, ase::layerChunk({"Glass", ase::kVisible, 0, 0, 0, 200}), under,
                                  ase::rawCel(1, 2, 3, 1, 1, {3})}),
         "layer \"Glass\", frame 0, pixel (2, 3): the layer's opacity is 200 of 255"},
        {"a tilemap layer", sixFrames({palette, background, under, ase::layerChunk({"Tiles", ase::kVisible, 2}),
                                       ase::chunk(0x2005, ase::celHeader(1, 0, 0, 3))}),
         "layer \"Tiles\", frame 0: a tilemap layer's tiles are not read"},
        {"five frames", ase::File{16, 16, 8, 1, 0, five}.bytes(), "holds 5 frames, but a whole sprite has 6"},
        {"a canvas of no sprite", ase::File{20, 20, 8, 1, 0, large}.bytes(), "is 20x120 pixels"},
        {"a colour of none of the four", odd(1), "frame 3, pixel (6, 2) is palette entry 5 (#123456)"},
        {"a colour of none of the four, enlarged", odd(2), "frame 3, pixel (6, 2) is palette entry 5 (#123456)"},
        {"a block of two colours, enlarged", odd(2, 1, 2),
         "in frame 3, the 2 x 2 block at (6, 2), pixels (12, 4) to (13, 5), holds two palette indices: 2 (#FF0000) at "
         "(12, 4) and 0 (#FFFFFF) at (13, 4)"},
    };
}

// Each file is refused by import and by import-all with its place, and the
// ROM keeps every byte.
TEST(AsepriteExchange, EachRefusalNamesItsPlaceAndLeavesTheRom)
{
    const TempDir dir;
    const std::string demo = demoRom(dir);
    const Bytes original = readFile(demo);
    const std::string folder = dir.file("art");
    ASSERT_EQ(runSprite({"export-all", demo, folder, "--format", "aseprite"}).exitCode, 0);
    for (const Refused& c : refusedFiles()) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("sprite.aseprite");
        writeFile(file, c.bytes);
        const ToolRun imported = runSprite({"import", demo, "0", file});
        EXPECT_EQ(imported.exitCode, 1);
        EXPECT_NE(imported.err.find(c.message), std::string::npos) << imported.err;
        EXPECT_NE(imported.err.find("Nothing was written."), std::string::npos) << imported.err;

        writeFile(folder + "/00-hero-walking.aseprite", c.bytes);
        const ToolRun all = runSprite({"import-all", demo, folder});
        EXPECT_EQ(all.exitCode, 1);
        EXPECT_NE(all.err.find(c.message), std::string::npos) << all.err;
        EXPECT_TRUE(readFile(demo) == original) << "the ROM changed";
    }
}

// --delay is taken where the file keeps it and is wrong usage where it
// does not; --format names the formats.
TEST(AsepriteExchange, DelayAndFormatAreWrongUsageWhereTheyCannotBeKept)
{
    const TempDir dir;
    const std::string demo = demoRom(dir);
    struct UsageCase {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<UsageCase> cases = {
        {{"export", demo, "0", dir.file("a.png"), "--delay", "90"}, "--delay 90: a PNG image keeps no delay"},
        {{"export", demo, "0", dir.file("a.aseprite"), "--delay", "0"}, "--delay 0: a frame of an Aseprite file lasts 1 to 65535 ms"},
        {{"export-all", demo, dir.file("art"), "--format", "aseprite", "--delay", "65536"}, "lasts 1 to 65535 ms, not 65536"},
        {{"export-all", demo, dir.file("art"), "--delay", "90"}, "a PNG image keeps no delay"},
        {{"export-all", demo, dir.file("art"), "--format", "gif"}, "--format must be png or aseprite, not \"gif\""},
    };
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.message);
        const ToolRun run = runSprite(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fileExists(dir.file("a.png")) || fileExists(dir.file("a.aseprite")) || fileExists(dir.file("art")));
    }
    const std::string written = dir.file("slow.aseprite");
    ASSERT_EQ(runSprite({"export", demo, "0", written, "--delay", "65535"}).exitCode, 0);
    const Bytes bytes = readFile(written);
    ASSERT_GT(bytes.size(), 128u + 16u);
    EXPECT_EQ(bytes[128 + 8] | bytes[128 + 9] << 8, 65535) << "frame 0's duration";
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find(kHeroTag), std::string::npos)
        << "the tag names the sprite";
}

}  // namespace
}  // namespace clitest
