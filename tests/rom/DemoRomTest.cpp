/*
 * Runs the demo ROM maker as a separate program and checks the image it writes, then how it
 * behaves on the command line. The DemoRom tests share one image, loaded into memory before the
 * first of them and only read afterwards. They cover the header, both checksums, the sprite frames
 * at the catalogue's offsets and the sample palettes. The DemoRomTool tests start the program anew
 * for each call and look at exit codes, messages and what is left in the folder.
 */
#include "rom/Catalogue.h"
#include "rom/FrameMath.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::ToolRun;

// Runs the demo ROM maker the build made.
ToolRun runTool(const std::vector<std::string>& arguments)
{
    return testsupport::runProgram(BRIMVALE_MAKE_DEMO_ROM, arguments);
}

// The tool runs once; every test looks at the same image.
class DemoRom : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder is local to this function, so the image is copied into rom_ here and no test
        // needs the file later.
        const TempDir dir;
        const ToolRun run = runTool({dir.file("demo.gbc")});
        // A failed run returns from here with rom_ still empty. That is why the tests that index
        // into the image first assert its full size.
        ASSERT_EQ(run.exitCode, 0) << run.err;
        rom_ = readFile(dir.file("demo.gbc"));
    }

    static const std::vector<std::uint8_t>& rom() { return rom_; }

    static std::vector<std::uint8_t> frame(int entry, int k)
    {
        // Nothing checks the range here, so the image must have its full size before this is
        // called. Entry 0 with k = 5 starts at 786432 + 5 * 64 = 786752, and the 64 bytes from
        // there are returned as a copy.
        const auto at = rom_.begin() + rom::frameOffset(rom::catalogue()[static_cast<std::size_t>(entry)].baseOffset, k);
        return {at, at + 64};
    }

private:
    static inline std::vector<std::uint8_t> rom_;
};

TEST_F(DemoRom, IsOneMebibyte)
{
    EXPECT_EQ(rom().size(), 1048576u);
}

TEST_F(DemoRom, HeaderDescribesAColourGameOfOneMebibyte)
{
    ASSERT_EQ(rom().size(), 1048576u);
    EXPECT_EQ(std::vector<std::uint8_t>(rom().begin() + 0x100, rom().begin() + 0x104),
              (std::vector<std::uint8_t>{0x00, 0xC3, 0x50, 0x01}));
    for (std::size_t i = 0x104; i < 0x134; ++i) {
        EXPECT_EQ(rom()[i], 0) << "logo byte " << i;
    }
    const std::string title(rom().begin() + 0x134, rom().begin() + 0x143);
    // The length of 15 is given because the text is 13 characters followed by two zero bytes;
    // without it the string would end at the first zero and never match.
    EXPECT_EQ(title, std::string("BRIMVALE DEMO\0\0", 15));
    // The codes here agree with the tables in the HeaderFields tests: 0x80 runs on both Game Boy
    // and Game Boy Color, 0x19 at 0x147 is MBC5, and 0x05 at 0x148 states 1048576 bytes.
    EXPECT_EQ(rom()[0x143], 0x80);
    EXPECT_EQ(rom()[0x144], '0');
    EXPECT_EQ(rom()[0x145], '0');
    EXPECT_EQ(rom()[0x146], 0x00);
    EXPECT_EQ(rom()[0x147], 0x19);
    EXPECT_EQ(rom()[0x148], 0x05);
    EXPECT_EQ(rom()[0x149], 0x00);
    EXPECT_EQ(rom()[0x14A], 0x01);
    EXPECT_EQ(rom()[0x14B], 0x33);
    EXPECT_EQ(rom()[0x14C], 0x00);
    EXPECT_EQ(std::vector<std::uint8_t>(rom().begin() + 0x150, rom().begin() + 0x154),
              (std::vector<std::uint8_t>{0xF3, 0x76, 0x18, 0xFD}));
}

TEST_F(DemoRom, ChecksumsAreValid)
{
    ASSERT_EQ(rom().size(), 1048576u);
    std::uint8_t header = 0;
    for (std::size_t i = 0x134; i <= 0x14C; ++i) {
        // Each byte takes itself and one more off the total, and the cast keeps the result modulo
        // 256. If all 25 bytes were zero, the total would be -25, which is 0xE7.
        header = static_cast<std::uint8_t>(header - rom()[i] - 1);
    }
    EXPECT_EQ(rom()[0x14D], header);

    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < rom().size(); ++i) {
        // The two bytes that hold the sum cannot be part of it. The header checksum at 0x14D is
        // included, so it has to be final before this sum is taken. The total stays below 2^28, so
        // 32 bits do not overflow.
        if (i != 0x14E && i != 0x14F) {
            sum += rom()[i];
        }
    }
    // The high byte comes first, unlike the palette words further down, which are stored low byte
    // first.
    EXPECT_EQ(rom()[0x14E], (sum >> 8) & 0xFF);
    EXPECT_EQ(rom()[0x14F], sum & 0xFF);
}

TEST_F(DemoRom, EverySpriteHasSixDrawnFramesThatDiffer)
{
    ASSERT_EQ(rom().size(), 1048576u);
    const std::vector<std::uint8_t> blank(64, 0);
    for (int entry = 0; entry < static_cast<int>(rom::catalogue().size()); ++entry) {
        for (int a = 0; a < rom::kFramesPerSprite; ++a) {
            EXPECT_NE(frame(entry, a), blank) << "entry " << entry << " frame " << a;
            for (int b = a + 1; b < rom::kFramesPerSprite; ++b) {
                EXPECT_NE(frame(entry, a), frame(entry, b)) << "entry " << entry << " frames " << a << " and " << b;
            }
        }
    }
}

TEST_F(DemoRom, NoTwoSpritesLookAlike)
{
    ASSERT_EQ(rom().size(), 1048576u);
    for (int a = 0; a < static_cast<int>(rom::catalogue().size()); ++a) {
        for (int b = a + 1; b < static_cast<int>(rom::catalogue().size()); ++b) {
            // Comparing frame 0 is enough: sprites that differ there are not copies of each other,
            // whatever their later frames hold.
            EXPECT_NE(frame(a, 0), frame(b, 0)) << "entries " << a << " and " << b;
        }
    }
}

// Four palettes from 0x1F2A0, eight bytes each, for the README's palette
// examples: four different colours each, bit 15 of every colour clear, and
// only 0xFF bytes, the ROM's unused filler, after them.
TEST_F(DemoRom, HoldsFourPalettesOfFourDifferentColours)
{
    ASSERT_EQ(rom().size(), 1048576u);
    constexpr std::size_t kFirst = 0x1F2A0;
    for (std::size_t palette = 0; palette < 4; ++palette) {
        std::set<unsigned> colours;
        for (std::size_t colour = 0; colour < 4; ++colour) {
            const std::size_t at = kFirst + palette * 8 + colour * 2;
            // Low byte first, and the shift binds tighter than the OR. Palette 1, colour 2 is read
            // from 0x1F2A0 + 8 + 4 = 0x1F2AC.
            const unsigned word = rom()[at] | rom()[at + 1] << 8;
            EXPECT_EQ(word & 0x8000, 0u) << "palette " << palette << " colour " << colour;
            colours.insert(word);
        }
        // The set drops duplicates, so fewer than four members means that two colours of the
        // palette are equal.
        EXPECT_EQ(colours.size(), 4u) << "palette " << palette;
    }
    EXPECT_EQ(rom()[kFirst - 1], 0xFF);
    EXPECT_EQ(rom()[kFirst + 32], 0xFF);
}

TEST(DemoRomTool, HelpAndUsage)
{
    const ToolRun help = runTool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: brimvale-make-demo-rom OUT.gbc"), std::string::npos) << help.out;

    // No argument, one too many, and an unknown option. All must give exit code 2, which keeps
    // wrong usage apart from the code 1 of a run that could not write its file.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{}, std::vector<std::string>{"a", "b"}, std::vector<std::string>{"--verbose"}}) {
        const ToolRun run = runTool(wrong);
        EXPECT_EQ(run.exitCode, 2) << "wrong usage, as everywhere else";
        EXPECT_NE(run.err.find("Usage:"), std::string::npos) << run.err;
    }
}

TEST(DemoRomTool, ReplacesAnExistingFileWhole)
{
    TempDir dir;
    const std::string out = dir.file("demo.gbc");
    // The old file is twice the size of the image, so writing over its start without replacing it
    // would leave 2 MiB and fail the size check.
    testsupport::writeFile(out, std::vector<std::uint8_t>(2 * 1048576, 0x11));

    const ToolRun run = runTool({out});

    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(std::filesystem::file_size(out), 1048576u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file is left";
}

TEST(DemoRomTool, FailureNamesTheFileAndLeavesNothingBehind)
{
    TempDir dir;
    const std::string out = dir.file("taken.gbc");
    std::filesystem::create_directory(out);  // a file cannot be renamed over a folder

    const ToolRun run = runTool({out});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("\"" + out + "\""), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::is_directory(out));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file is left";
}

}  // namespace
