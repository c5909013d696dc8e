// The palette command: the four colours at an offset of the ROM, printed or
// written as a GIMP palette, and its refusals.

#include "tests/cli/PaletteFixtures.h"

#include "formats/palette/PaletteFormats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace clitest {
namespace {

TEST(PaletteCommand, PrintsTheFourColoursAndTheBytesTheyComeFrom)
{
    const TempDir dir;
    const std::string romPath = dir.file("game.gbc");
    writeFile(romPath, romWithPalette(3));
    // Decimal, hex and hex with a leading zero all name byte 256, so the output must be the same
    // for the three.
    for (const std::string offset : {"256", "0x100", "0x0100"}) {
        SCOPED_TRACE(offset);
        const ToolRun run = runSprite({"palette", romPath, offset});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        // Red is the low five bits, then green, then blue, each widened to eight bits as v << 3 |
        // v >> 2. 0xFA01 holds 1, 16 and 30, which give 8, 132 and 247, or #0884F7. Bit 15 does
        // not affect the colour but stays in the printed word.
        EXPECT_EQ(run.out, "0\t#FFFFFF\t0xFFFF\n1\t#FF0000\t0x001F\n2\t#0884F7\t0xFA01\n3\t#0000FF\t0x7C00\n");
    }
    const ToolRun help = runSprite({"palette", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.substr(0, help.out.find('\n')), "Usage: brimvale-sprite palette ROM OFFSET [--out FILE] [--format NAME]");
}

TEST(PaletteCommand, OutWritesAGimpPaletteThatPaletteReadsBack)
{
    const TempDir dir;
    const std::string romPath = dir.file("game.gbc");
    const Bytes rom = romWithPalette(3);
    writeFile(romPath, rom);
    const std::string gpl = dir.file("game.gpl");

    const ToolRun saved = runSprite({"palette", romPath, "0x100", "--out", gpl});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_EQ(saved.out, "");
    const Bytes text = readFile(gpl);
    // The channels are padded to three places, and the colour names carry the words as the ROM
    // stores them, bit 15 included.
    EXPECT_EQ(std::string(text.begin(), text.end()),
              "GIMP Palette\nName: ROM palette at 0x100\nColumns: 4\n#\n"
              "255 255 255\tColour 0 (0xFFFF)\n255   0   0\tColour 1 (0x001F)\n  8 132 247\tColour 2 (0xFA01)\n"
              "  0   0 255\tColour 3 (0x7C00)\n");
    EXPECT_EQ(readFile(romPath), rom);

    // Export in the saved file's colours is export in the ROM's colours.
    const std::string fromFile = dir.file("from-file.png");
    const std::string fromRom = dir.file("from-rom.png");
    ASSERT_EQ(runSprite({"export", romPath, "5", fromFile, "--palette", gpl}).exitCode, 0);
    ASSERT_EQ(runSprite({"export", romPath, "5", fromRom, "--palette=rom:256"}).exitCode, 0);
    EXPECT_EQ(pngPalette(fromFile), kRomColours);
    // The whole images must match, not just their palettes, so nothing in the PNG may depend on
    // where the colours were read from.
    EXPECT_EQ(readFile(fromFile), readFile(fromRom));
}

// "-" with --format prints that format on standard output, bytes and all;
// the help lists the formats written by the names --format takes.
TEST(PaletteCommand, FormatNamesWhatStandardOutputGetsAndTheHelpListsTheRows)
{
    const TempDir dir;
    const std::string romPath = dir.file("game.gbc");
    writeFile(romPath, romWithPalette(3));
    const std::string dump = dir.file("dump.out");
    // The second argument names the file that receives standard output, so the raw bytes, a zero
    // among them, can be compared from disk.
    const ToolRun printed = runSprite({"palette", romPath, "0x100", "--out", "-", "--format", "gbcpal"}, dump);
    EXPECT_EQ(printed.exitCode, 0) << printed.err;
    // Each word goes out low byte first with bit 15 cleared: 0xFFFF becomes FF 7F, and 0xFA01
    // becomes 01 7A.
    EXPECT_EQ(readFile(dump), (Bytes{0xFF, 0x7F, 0x1F, 0x00, 0x01, 0x7A, 0x00, 0x7C}));
    const ToolRun jasc = runSprite({"palette", romPath, "0x100", "--out=-", "--format=PAL"});
    EXPECT_EQ(jasc.out, "JASC-PAL\r\n0100\r\n4\r\n255 255 255\r\n255 0 0\r\n8 132 247\r\n0 0 255\r\n");

    const ToolRun help = runSprite({"palette", "--help"});
    for (const std::string line : {"  gpl                    GIMP palette\n", "  pal                    JASC-PAL file\n",
                                   "  gbcpal, bin            Game Boy Color palette dump\n",
                                   "  hex                    list of colours\n"}) {
        EXPECT_NE(help.out.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(help.out.find("PNG image"), std::string::npos) << "a format read only is not offered";
}

// One row of the refusal table. The arguments are passed to the tool unchanged, and message needs
// to be just a part of the error output. The default exit code 1 fits failures over the files
// themselves; rows refused for their arguments before anything is read set 2.
struct CommandRefusal {
    std::string name;
    std::vector<std::string> arguments;  // ROM and OUT stand for the files
    std::string message;
    int exitCode = 1;
};

// Every file --out writes reads back with --palette as the ROM's four
// colours, whatever its name: by its extension, by its content, or by the
// NAME:FILE the command prints when the name does not say the format. The
// names are relative, so that one may begin with a format's name and colon.
TEST(PaletteCommand, EveryFileWrittenReadsBackUnderAnyName)
{
    const TempDir dir;
    const std::string romPath = dir.file("game.gbc");
    writeFile(romPath, romWithPalette(3));
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const std::string prefix = "The name ";
    for (const formats::palette::PaletteFormat* format : formats::palette::paletteFormats()) {
        if (!format->writes) {
            continue;
        }
        const std::string own(format->extensions.front());
        // An extension that belongs to another format: .act for all writers except the .act writer
        // itself, which gets .gpl. Reading back by extension alone would then pick the wrong
        // format.
        const std::string misleading = format == formats::palette::paletteWriterFor("x.act") ? ".gpl" : ".act";
        for (const std::string& name : {"saved" + own, std::string("saved"), "saved" + misleading,
                                       std::string(format->formatName) + ":saved", std::string("gpl:saved")}) {
            const std::string& path = name;
            SCOPED_TRACE(std::string(format->name) + " as " + path);
            // Names such as "saved" come round again for the next format, so the old file goes
            // first and the read-back can see only what this run wrote.
            std::filesystem::remove(path);
            const ToolRun saved =
                runSprite({"palette", romPath, "0x100", "--out", path, "--format", std::string(format->formatName)});
            ASSERT_EQ(saved.exitCode, 0) << saved.err;
            // The plain path is what --palette gets unless the command prints a longer spelling
            // below. Silence therefore claims that the name alone is enough, and the export puts
            // that claim to the test.
            std::string spelling = path;
            if (name == "saved" + own) {
                EXPECT_EQ(saved.out, "") << "the extension says the format";
            }
            if (!saved.out.empty()) {
                const std::string with = "read it back with --palette \"";
                const std::size_t at = saved.out.find(with);
                ASSERT_EQ(saved.out.substr(0, prefix.size()), prefix) << saved.out;
                ASSERT_NE(at, std::string::npos) << saved.out;
                // Keeps what lies between the opening quote and the closing quote, full stop and
                // newline, which are the 3 taken off. If act:saved".\n follows the opening text,
                // that is 12 characters, of which 9 remain.
                spelling = saved.out.substr(at + with.size(), saved.out.size() - at - with.size() - 3);
                EXPECT_EQ(saved.out.substr(saved.out.size() - 3), "\".\n");
                EXPECT_NE(spelling, path) << "a spelling is printed only where the name is not enough";
            }
            const std::string image = dir.file("back.png");
            const ToolRun back = runSprite({"export", romPath, "5", image, "--palette", spelling});
            ASSERT_EQ(back.exitCode, 0) << back.err;
            EXPECT_EQ(pngPalette(image), kRomColours);
        }
    }
    std::filesystem::current_path(before);
}

TEST(PaletteCommand, RefusesBadOffsetsAndTheRomAsOutLeavingEverythingAsItWas)
{
    const TempDir dir;
    const std::string romPath = dir.file("game.gbc");
    const Bytes rom = romWithPalette(3);
    writeFile(romPath, rom);
    const std::string out = dir.file("out.gpl");
    // Taken from the format table, so the expected messages follow the table when a writer is
    // added.
    const std::string writers = formats::palette::paletteWriterNames();
    // A palette is eight bytes, so offset 817145 needs bytes up to 817152, while the last one in
    // the file is 817151. The ROM as --out is spelled with "./" so that comparing the two paths as
    // plain text would not find them equal. The refusals with exit code 2 say that nothing was
    // read.
    const std::vector<CommandRefusal> cases = {
        {"offset in words", {"palette", romPath, "ten", "--out", out},
         "OFFSET must be a byte offset from 0 to 9223372036854775807, not \"ten\"; nothing was read. No palette "
         "file was written.",
         2},
        {"offset past the end", {"palette", romPath, std::to_string(kFullRomSize - 7)},
         "\"" + romPath + "\" is too short: the transfer needs bytes 817145 to 817152, the file has 817152 bytes."},
        {"the ROM as --out", {"palette", romPath, "0x100", "--out", dir.file("./game.gbc")},
         "is the ROM itself; the palette must go to another file. The ROM was left as it was."},
        {"no ROM", {"palette", dir.file("missing.gbc"), "0", "--out", out},
         "missing.gbc\" does not exist. No palette file was written."},
        {"an unknown --format", {"palette", romPath, "0x100", "--out", out, "--format", "bmp"},
         "--format must be one of " + writers +
             ", not \"bmp\"; nothing was read. No palette file was written.\nRun \"brimvale-sprite palette --help\" "
             "for usage.",
         2},
        {"a format read only", {"palette", romPath, "0x100", "--out", dir.file("out.png")},
         "out.png\" names a format that is read but not written; give --format with one of " + writers +
             "; nothing was read. No palette file was written.",
         2},
        {"--format without --out", {"palette", romPath, "0x100", "--format", "act"},
         "--format names the format of --out FILE, and no --out was given; nothing was read.", 2},
    };
    for (const CommandRefusal& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = runSprite(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // Checked after every row, since a refusal must neither alter the ROM nor leave a palette
        // file behind.
        EXPECT_EQ(readFile(romPath), rom);
        EXPECT_FALSE(fileExists(out));
    }
    // The read-only format row writes to its own path, which the check on out in the loop does not
    // cover.
    EXPECT_FALSE(fileExists(dir.file("out.png")));
    // The last offset that fits: 817144 to 817151 are the final eight bytes. Together with the
    // refused 817145 it pins the limit from both sides.
    const ToolRun lastByte = runSprite({"palette", romPath, std::to_string(kFullRomSize - 8)});
    EXPECT_EQ(lastByte.exitCode, 0) << lastByte.err;
}

}  // namespace
}  // namespace clitest
