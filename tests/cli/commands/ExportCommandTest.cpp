#include "tests/cli/CliTestSupport.h"
#include "tests/support/WriteProtection.h"

#include "core/DrawSprite.h"
#include "core/SpriteFrame.h"
#include "core/SpritePalette.h"
#include "rom/Catalogue.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace clitest {
namespace {

// Keeps the colour of every 8x8 cell the renderer fills, the way the
// editor's canvas shows it.
class CellCanvas : public modCore::Canvas {
public:
    // The position is in pixels, so dividing by 8 gives the cell: x 120 and y 8 land in
    // cells[1][15]. at throws for a position of 128 or more instead of writing past the array.
    void fillBox(float x, float y, modCore::Colour colour) override
    {
        cells.at(static_cast<std::size_t>(y) / 8).at(static_cast<std::size_t>(x) / 8) = colour;
    }
    void refresh() override {}

    // Indexed by row, then column. A cell that was not filled stays empty and equals no colour, so
    // a box the renderer leaves out shows up as a mismatch.
    std::array<std::array<std::optional<modCore::Colour>, 16>, 16> cells{};
};

// Builds the command line of one export. Without a frame the option is left out and the tool
// exports all six. Frame 0 counts as given, because the optional is tested and not its value:
// sprite 41 with frame 0 ends in --frame 0.
std::vector<std::string> exportArguments(const std::string& romPath, int sprite, const std::string& out,
                                         std::optional<int> frame)
{
    std::vector<std::string> arguments = {"export", romPath, std::to_string(sprite), out};
    if (frame) {
        arguments.insert(arguments.end(), {"--frame", std::to_string(*frame)});
    }
    return arguments;
}

// Reads four bytes, the most significant first, as PNG stores its integers: 00 00 00 60 gives 96.
// The casts come before the shifts because a byte would otherwise be promoted to a signed int, and
// one of 0x80 or more does not fit there once shifted by 24. at throws if fewer than four bytes
// are left.
std::uint32_t bigEndian(const Bytes& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes.at(at)) << 24 | static_cast<std::uint32_t>(bytes.at(at + 1)) << 16 |
           static_cast<std::uint32_t>(bytes.at(at + 2)) << 8 | bytes.at(at + 3);
}

// One export and the height its image must have, at 16 rows a frame: 96 for all six, 16 for one.
// An empty frame asks for the whole sprite.
struct ShapeCase {
    int sprite;
    std::optional<int> frame;
    std::uint32_t height;
};

TEST(ExportCommand, WritesAPaletteImageWithExactlyTheFourDisplayColours)
{
    const TempDir dir;
    const std::string romPath = dir.file("rom.gbc");
    writeFile(romPath, patternBytes(kFullRomSize, 1));

    const std::vector<ShapeCase> cases = {{0, std::nullopt, 96}, {67, std::nullopt, 96}, {41, 0, 16}, {5, 5, 16}};
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "sprite " << c.sprite << " frame " << c.frame.value_or(-1));
        const std::string out = dir.file("out.png");
        const ToolRun run = runSprite(exportArguments(romPath, c.sprite, out, c.frame));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");

        const std::vector<PngChunk> chunks = pngChunks(readFile(out));
        ASSERT_GE(chunks.size(), 3u);
        ASSERT_EQ(chunks.front().type, "IHDR");
        // IHDR holds the width in bytes 0 to 3, the height in 4 to 7, then the bit depth and the
        // colour type. Two bits are enough for four indices; eight are accepted as well.
        const Bytes& header = chunks.front().data;
        ASSERT_EQ(header.size(), 13u);
        EXPECT_EQ(bigEndian(header, 0), 16u);
        EXPECT_EQ(bigEndian(header, 4), c.height);
        EXPECT_TRUE(header[8] == 2 || header[8] == 8) << "bit depth " << int(header[8]);
        EXPECT_EQ(header[9], 3) << "colour type 3: palette";

        // These point into chunks, which must stay unchanged until the last check.
        std::vector<const PngChunk*> palettes;
        for (const PngChunk& chunk : chunks) {
            EXPECT_NE(chunk.type, "tRNS") << "the colours are opaque";
            if (chunk.type == "PLTE") {
                palettes.push_back(&chunk);
            }
        }
        ASSERT_EQ(palettes.size(), 1u);
        // Three bytes a colour, in index order: FFFFFF, FFC080, FF0000, 000000. Comparing the
        // whole chunk also refuses a palette with unused extra entries.
        const Bytes expected = {0xFF, 0xFF, 0xFF, 0xFF, 0xC0, 0x80, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00};
        EXPECT_EQ(palettes.front()->data, expected);
        EXPECT_EQ(chunks.back().type, "IEND");
    }
}

// One export to compare with the renderer; an empty frame means all six, stacked from top to
// bottom.
struct RenderCase {
    int sprite;
    std::optional<int> frame;
};

// Compares the image with what DrawSprite paints for the same ROM bytes
// with the default palette: same index, hence same colour, in every cell.
void expectImageMatchesRenderer(const Bytes& rom, const std::string& png, int sprite, std::optional<int> frame)
{
    const IndexGrid grid = readIndices(png);
    const int frameCount = frame ? 1 : 6;
    ASSERT_EQ(grid.width, 16);
    ASSERT_EQ(grid.height, 16 * frameCount);
    for (int f = 0; f < frameCount; ++f) {
        // For a whole sprite, frame f fills image rows 16 * f to 16 * f + 15, so row 2 of frame 3
        // is image row 50. For a single frame f is 0: frame 4 is then read from its own place in
        // the ROM but compared with rows 0 to 15.
        const Bytes bytes = spriteBytes(rom, sprite, frame.value_or(0) + f, 1);
        CellCanvas canvas;
        modCore::DrawSprite(canvas, modCore::SpriteFrame::fromBytes(std::span<const std::uint8_t, 64>(bytes.data(), 64)),
                            modCore::kDefaultPalette);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const int index = grid.at(x, 16 * f + y);
                // The bounds come first because the index then picks an entry of kDefaultPalette.
                // A failed ASSERT ends this helper but not the calling test, which goes on with
                // its next case.
                ASSERT_GE(index, 0);
                ASSERT_LT(index, 4);
                ASSERT_EQ(canvas.cells[y][x], modCore::kDefaultPalette[index])
                    << "frame " << frame.value_or(0) + f << " pixel (" << x << ", " << y << ")";
            }
        }
    }
}

TEST(ExportCommand, IndicesAreWhatTheEditorsRendererDraws)
{
    const TempDir dir;
    const std::string romPath = dir.file("rom.gbc");
    const Bytes rom = patternBytes(kFullRomSize, 9);
    writeFile(romPath, rom);

    const std::vector<RenderCase> cases = {{0, std::nullopt}, {2, std::nullopt}, {67, std::nullopt},
                                           {24, 0},           {24, 3},           {67, 5}};
    for (const RenderCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "sprite " << c.sprite << " frame " << c.frame.value_or(-1));
        const std::string out = dir.file("out.png");
        const ToolRun run = runSprite(exportArguments(romPath, c.sprite, out, c.frame));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        expectImageMatchesRenderer(rom, out, c.sprite, c.frame);
    }
}

TEST(ExportCommand, EverySpriteOfTheDemoRomMatchesTheRenderer)
{
    const TempDir dir;
    const std::string romPath = dir.file("demo.gbc");
    const ToolRun made = runProgram(BRIMVALE_MAKE_DEMO_ROM, {romPath});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const Bytes rom = readFile(romPath);

    // The local variable rom does not hide the namespace here: a name before :: is looked up among
    // namespaces, types and templates only.
    for (int sprite = 0; sprite < static_cast<int>(rom::catalogue().size()); ++sprite) {
        SCOPED_TRACE(testing::Message() << "sprite " << sprite);
        const std::string out = dir.file("sprite.png");
        const ToolRun run = runSprite(exportArguments(romPath, sprite, out, std::nullopt));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        expectImageMatchesRenderer(rom, out, sprite, std::nullopt);
    }
    // Checked once after the whole loop, so a change made by any of the exports would show.
    EXPECT_EQ(readFile(romPath), rom);
}

TEST(ExportCommand, ReplacesAnOlderImageWhole)
{
    const TempDir dir;
    const std::string romPath = dir.file("rom.gbc");
    writeFile(romPath, patternBytes(kFullRomSize, 2));
    const std::string out = dir.file("out.png");
    // The older file is larger than the new image, so writing over it without cutting it off would
    // leave a tail of 0xEE and a size of 10000.
    writeFile(out, Bytes(10000, 0xEE));

    const ToolRun run = runSprite(exportArguments(romPath, 3, out, 1));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Bytes written = readFile(out);
    EXPECT_LT(written.size(), 10000u);
    EXPECT_FALSE(pngChunks(written).empty());
    EXPECT_EQ(readIndices(out).height, 16);
}

TEST(ExportCommand, ReadsARomThatMayNotBeWritten)
{
    const TempDir dir;
    const std::string romPath = dir.file("rom.gbc");
    const Bytes rom = patternBytes(kFullRomSize, 3);
    writeFile(romPath, rom);
    const testsupport::WriteProtection readOnly(romPath);
    // If the protection does not take hold, the export would prove nothing about read-only files.
    if (!readOnly.effective()) {
        GTEST_SKIP() << "this machine lets the test process write a read-only file";
    }

    const ToolRun run = runSprite(exportArguments(romPath, 10, dir.file("out.png"), std::nullopt));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readFile(romPath), rom);
}

// Frames that lie inside a short file can be exported; the message for one
// that does not names it and its bytes.
TEST(ExportCommand, FramesInsideAShortRomStillExport)
{
    const TempDir dir;
    const std::string romPath = dir.file("short.gbc");
    // Frame 4 of sprite 67 takes bytes 817024 to 817087 and fits in 817100 bytes; frame 5 would
    // end at 817151.
    const Bytes rom = patternBytes(817100, 4);
    writeFile(romPath, rom);

    const ToolRun run = runSprite(exportArguments(romPath, 67, dir.file("out.png"), 4));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    expectImageMatchesRenderer(rom, dir.file("out.png"), 67, 4);
}

// One export that must fail, and the texts that must all appear in its message. An empty frame
// asks for the whole sprite.
struct RefusalCase {
    std::string name;
    std::size_t romSize;  // 0: no ROM file at all
    int sprite;
    std::optional<int> frame;
    bool outIsRom;
    bool outInMissingFolder;
    std::vector<std::string> messageParts;
};

TEST(ExportCommand, RefusalsWriteNoImageAndLeaveTheRomAlone)
{
    // The message names the first frame that does not fit: at 817100 bytes frames 0 to 4 of sprite
    // 67 do, so it is frame 5, while at 1000 bytes it is already frame 0. Ranges include both
    // ends. Sprite 1 starts 384 bytes after sprite 0, at 786816, so its frame 2 starts at 786944.
    const std::vector<RefusalCase> cases = {
        {"last frame outside the file", 817100, 67, std::nullopt, false, false,
         {"rom.gbc\" is too short for sprite 67 (67-Note(1)): frame 5 needs bytes 817088 to 817151, "
          "the file has 817100 bytes."}},
        {"the one frame asked for outside the file", 817100, 67, 5, false, false,
         {"frame 5 needs bytes 817088 to 817151, the file has 817100 bytes."}},
        {"every frame outside the file", 1000, 0, std::nullopt, false, false,
         {"too short for sprite 0 (0-Hero Walking): frame 0 needs bytes 786432 to 786495, the file has 1000 bytes."}},
        {"one-byte file", 1, 1, 2, false, false, {"frame 2 needs bytes 786944 to 787007, the file has 1 bytes."}},
        {"no ROM", 0, 0, std::nullopt, false, false, {"rom.gbc\" does not exist."}},
        {"image would replace the ROM", kFullRomSize, 0, std::nullopt, true, false, {"is the ROM itself"}},
        {"image folder missing", kFullRomSize, 0, std::nullopt, false, true, {"out.png\" cannot be written"}},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const std::string romPath = dir.file("rom.gbc");
        const Bytes rom = patternBytes(c.romSize, 5);
        if (c.romSize > 0) {
            writeFile(romPath, rom);
        }
        const std::string out =
            c.outIsRom ? romPath : (c.outInMissingFolder ? dir.file("missing/out.png") : dir.file("out.png"));

        const ToolRun run = runSprite(exportArguments(romPath, c.sprite, out, c.frame));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        // rfind from position 0 can match at the very start only, so this tests for a prefix.
        EXPECT_EQ(run.err.rfind("brimvale-sprite: ", 0), 0u) << run.err;
        for (const std::string& part : c.messageParts) {
            EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
        }
        if (c.romSize > 0) {
            EXPECT_EQ(readFile(romPath), rom);
        } else {
            EXPECT_FALSE(fileExists(romPath));
        }
        // Where the image path is the ROM itself the file has to exist, and its bytes were
        // compared above.
        if (!c.outIsRom) {
            EXPECT_FALSE(fileExists(out));
        }
        // Counts the entries beside the ROM: the ROM alone, or nothing when there was none. A
        // temporary file or a newly made missing folder would raise the count.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(romPath).parent_path()),
                                std::filesystem::directory_iterator()),
                  c.romSize > 0 ? 1 : 0)
            << "no stray files";
    }
}

TEST(ExportCommand, ImageGivenByAnotherNameOfTheRomIsRefused)
{
    const TempDir dir;
    const std::string romPath = dir.file("rom.gbc");
    const Bytes rom = patternBytes(kFullRomSize, 6);
    writeFile(romPath, rom);
    // A symbolic link is refused as a link (OutputLinkTest); these are the
    // ROM's own names.
    std::filesystem::create_hard_link(romPath, dir.file("link.png"));
    for (const std::string& name : {dir.file("link.png"), dir.path().string() + "/./rom.gbc"}) {
        SCOPED_TRACE(name);
        const ToolRun run = runSprite(exportArguments(romPath, 0, name, std::nullopt));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("is the ROM itself"), std::string::npos) << run.err;
        EXPECT_EQ(readFile(romPath), rom);
    }
}

TEST(ExportCommand, AFailedExportKeepsTheOlderImage)
{
    const TempDir dir;
    const std::string romPath = dir.file("rom.gbc");
    // Sprite 0 starts at byte 786432, far past the end of this ROM, so the export is bound to
    // fail.
    writeFile(romPath, patternBytes(1000, 7));
    const std::string out = dir.file("out.png");
    const Bytes older = {1, 2, 3, 4};
    writeFile(out, older);

    const ToolRun run = runSprite(exportArguments(romPath, 0, out, std::nullopt));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(readFile(out), older);
}

}  // namespace
}  // namespace clitest
