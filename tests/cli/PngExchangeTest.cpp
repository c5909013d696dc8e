// The image side of export and import as users meet it: images re-saved by
// other programs, files that are not regular, streams, names that are no
// UTF-8, and writes that fail.

#include "core/SpriteFrame.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/support/NodeFixtures.h"
#include "tests/support/WriteProtection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace clitest {
namespace {

namespace fs = std::filesystem;

std::string demoRom(const TempDir& dir)
{
    const std::string path = dir.file("demo.gbc");
    const ToolRun made = runProgram(BRIMVALE_MAKE_DEMO_ROM, {path});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return path;
}

// A ROM of patterned bytes in the folder, large enough for every sprite.
std::string patternRom(const TempDir& dir, std::uint8_t seed, const std::string& name = "rom.gbc")
{
    const std::string path = dir.file(name);
    writeFile(path, patternBytes(kFullRomSize, seed));
    return path;
}

// Runs a shell script; the values reach it as "$1", "$2" and so on, so that
// a path with a space or a quote in it stays one word.
ToolRun runShell(const std::string& script, const std::vector<std::string>& values)
{
    std::vector<std::string> arguments = {"-c", script, "sh"};
    arguments.insert(arguments.end(), values.begin(), values.end());
    return runProgram("/bin/sh", arguments);
}

std::vector<std::string> folderNames(const TempDir& dir)
{
    return testsupport::folderNames(dir.path());
}

// The same pixels as an exported image, with the palette in another order
// and unused entries after it, as a paint program may save it.
Bytes reorderedPalettePng(const IndexGrid& exported, const std::vector<int>& order, const std::vector<Argb>& extra)
{
    const std::vector<Argb> display = displayColours();
    std::vector<Argb> palette;
    std::vector<int> entryOf(4);
    for (std::size_t entry = 0; entry < order.size(); ++entry) {
        palette.push_back(display[order[entry]]);
        entryOf[static_cast<std::size_t>(order[entry])] = static_cast<int>(entry);
    }
    palette.insert(palette.end(), extra.begin(), extra.end());
    std::vector<int> values;
    for (const int index : exported.indices) {
        values.push_back(entryOf[static_cast<std::size_t>(index)]);
    }
    return handMadePng(exported.width, exported.height, 8, 3, values, palette);
}

// Images that look like an export import to exactly the bytes they came
// from, whatever order their palette is in.
TEST(PngExchange, ImagesThatLookLikeTheExportGiveBackTheRomByteForByte)
{
    const TempDir dir;
    const std::string romPath = demoRom(dir);
    const Bytes rom = readFile(romPath);
    const std::vector<int> sprites = {0, 9, 41, 67};

    for (const int sprite : sprites) {
        SCOPED_TRACE("sprite " + std::to_string(sprite));
        const std::string exported = dir.file("out.png");
        ASSERT_EQ(runSprite({"export", romPath, std::to_string(sprite), exported}).exitCode, 0);
        const IndexGrid grid = readIndices(exported);

        writeFile(dir.file("reversed.png"), reorderedPalettePng(grid, {3, 2, 1, 0}, {}));
        writeFile(dir.file("shuffled.png"),
                  reorderedPalettePng(grid, {2, 0, 3, 1}, {argb(0, 255, 0), argb(0xAA, 0xAA, 0xAA), argb(1, 2, 3)}));
        for (const std::string name : {"reversed.png", "shuffled.png"}) {
            SCOPED_TRACE(name);
            const ToolRun run = runSprite({"import", romPath, std::to_string(sprite), dir.file(name)});
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(readFile(romPath), rom);
        }
    }
}

TEST(PngExchange, ACopyMadeByImageMagickImportsUnchanged)
{
    const std::string convert = BRIMVALE_CONVERT;
    if (convert.empty()) {
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    }
    const TempDir dir;
    const std::string romPath = demoRom(dir);
    const Bytes rom = readFile(romPath);
    // Each sprite of the demo uses all four colours somewhere; ImageMagick
    // writes them in an order of its own.
    for (int sprite = 0; sprite < 68; sprite += 11) {
        SCOPED_TRACE("sprite " + std::to_string(sprite));
        ASSERT_EQ(runSprite({"export", romPath, std::to_string(sprite), dir.file("a.png")}).exitCode, 0);
        const ToolRun converted = runProgram(convert, {dir.file("a.png"), dir.file("b.png")});
        ASSERT_EQ(converted.exitCode, 0) << converted.err;
        const ToolRun run = runSprite({"import", romPath, std::to_string(sprite), dir.file("b.png")});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(readFile(romPath), rom);
    }
}

TEST(PngExchange, APaletteIndexBeyondThePaletteIsRefusedWithItsPlace)
{
    const TempDir dir;
    const std::string romPath = patternRom(dir, 21);
    const Bytes rom = readFile(romPath);
    std::vector<int> values(16 * 16, 1);
    values[9 * 16 + 5] = 3;
    writeFile(dir.file("in.png"),
              handMadePng(16, 16, 2, 3, values, {argb(255, 255, 255), argb(0, 0, 0), argb(255, 0, 0)}));

    const ToolRun run = runSprite({"import", romPath, "4", dir.file("in.png"), "--frame", "2"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("in.png\": pixel (5, 9) has palette index 3, but the palette has 3 entries. Nothing was "
                           "written."),
              std::string::npos)
        << run.err;
    EXPECT_EQ(readFile(romPath), rom);
}

// A palette entry that its tRNS alpha makes fully transparent reads as
// index 0, whatever its colour.
TEST(PngExchange, TransparencyOfAPaletteEntryIsRead)
{
    const TempDir dir;
    const std::string romPath = patternRom(dir, 21);
    std::vector<int> values(16 * 16, 0);
    values[4 * 16 + 3] = 1;
    const std::vector<Argb> palette = {argb(0, 0, 0), argb(255, 0, 0, 0), argb(255, 192, 128), argb(255, 255, 255)};
    writeFile(dir.file("clear.png"), handMadePng(16, 16, 8, 3, values, palette));
    const ToolRun clear = runSprite({"import", romPath, "4", dir.file("clear.png"), "--frame", "2"});
    ASSERT_EQ(clear.exitCode, 0) << clear.err;
    const Bytes rom = readFile(romPath);
    const Bytes frame = spriteBytes(rom, 4, 2, 1);
    const modCore::SpriteFrame imported =
        modCore::SpriteFrame::fromBytes(std::span<const std::uint8_t, modCore::kFrameBytes>(frame.data(), frame.size()));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(imported.pixel(x, y), x == 3 && y == 4 ? 0 : 3) << x << ", " << y;
        }
    }

    // Half transparent, the entry is no colour of the rule: the image is then
    // read by palette index, as an image of other colours is.
    std::vector<Argb> half = palette;
    half[1] = argb(255, 0, 0, 128);
    writeFile(dir.file("half.png"), handMadePng(16, 16, 8, 3, values, half));
    const ToolRun byIndex = runSprite({"import", romPath, "4", dir.file("half.png"), "--frame", "2"});
    ASSERT_EQ(byIndex.exitCode, 0) << byIndex.err;
    const Bytes indexed = spriteBytes(readFile(romPath), 4, 2, 1);
    const modCore::SpriteFrame entries = modCore::SpriteFrame::fromBytes(
        std::span<const std::uint8_t, modCore::kFrameBytes>(indexed.data(), indexed.size()));
    EXPECT_EQ(entries.pixel(3, 4), 1);
    EXPECT_EQ(entries.pixel(0, 0), 0);
}

// What cannot take a regular file's place is refused and left as it is.
TEST(PngExchange, ExportRefusesEveryTargetThatIsNotARegularFile)
{
    const TempDir dir;
    const std::string romPath = patternRom(dir, 22);

    const std::string fifo = dir.file("fifo.png");
    if (const auto unmade = testsupport::makeFifo(fifo)) GTEST_SKIP() << *unmade;
    const std::string folder = dir.file("folder.png");
    fs::create_directory(folder);
    const std::string socketPath = dir.file("socket.png");
    if (const auto unmade = testsupport::makeSocket(socketPath)) GTEST_SKIP() << *unmade;
    // A device node of the test's own and a link to it, never the system's
    // /dev/null, which a regression would replace. Only a superuser may make
    // one, so the other targets are tried without it.
    const std::string notRegular = "\" is not a regular file";
    std::vector<std::pair<std::string, std::string>> targets = {
        {fifo, notRegular}, {folder, notRegular}, {socketPath, notRegular}};
    const std::string device = dir.file("null.dev");
    const std::string deviceLink = dir.file("null.png");
    const bool hasDevice = !testsupport::makeNullDevice(device);
    if (hasDevice) {
        fs::create_symlink(device, deviceLink);
        targets.emplace_back(device, notRegular);
        targets.emplace_back(deviceLink, "\" is a symbolic link (to \"" + device + "\")");
    }

    for (const auto& [target, refusal] : targets) {
        SCOPED_TRACE(target);
        struct stat before {};
        ASSERT_EQ(::stat(target.c_str(), &before), 0);
        const ToolRun run = runSprite({"export", romPath, "0", target});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("\"" + target + refusal), std::string::npos) << run.err;
        struct stat after {};
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
    std::vector<std::string> expected = {"fifo.png", "folder.png", "rom.gbc", "socket.png"};
    if (hasDevice) {
        EXPECT_TRUE(fs::is_symlink(deviceLink));
        EXPECT_TRUE(fs::is_character_file(device));
        expected = {"fifo.png", "folder.png", "null.dev", "null.png", "rom.gbc", "socket.png"};
    }
    EXPECT_EQ(folderNames(dir), expected) << "no temporary file is left";
}

// A file made read-only is kept, although its folder would let a new file
// take its name.
TEST(PngExchange, ExportKeepsAReadOnlyImage)
{
    const TempDir dir;
    const std::string romPath = patternRom(dir, 31);
    const std::string out = dir.file("ro.png");
    const Bytes earlier = {'o', 'l', 'd'};
    writeFile(out, earlier);
    const testsupport::WriteProtection readOnly(out);
    if (!readOnly.effective()) {
        GTEST_SKIP() << "this machine lets the test process write a read-only file";
    }

    const ToolRun run = runSprite({"export", romPath, "0", out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("ro.png\" may not be written ("), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("so it is not replaced; it was left as it is."), std::string::npos) << run.err;
    EXPECT_EQ(readFile(out), earlier);
}

TEST(PngExchange, ExportKeepsTheReplacedFilesPermissions)
{
    const TempDir dir;
    const std::string romPath = patternRom(dir, 23);
    const std::string out = dir.file("out.png");
    writeFile(out, {1, 2, 3});
    ASSERT_EQ(::chmod(out.c_str(), 0604), 0);

    ASSERT_EQ(runSprite({"export", romPath, "1", out}).exitCode, 0);
    struct stat status {};
    ASSERT_EQ(::stat(out.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0604u);
    EXPECT_EQ(readIndices(out).height, 96);
}

TEST(PngExchange, StandardInputAndOutputStandInForADash)
{
    const TempDir dir;
    const std::string romPath = patternRom(dir, 24);
    const Bytes rom = readFile(romPath);
    ASSERT_EQ(runSprite({"export", romPath, "7", dir.file("file.png")}).exitCode, 0);

    ASSERT_EQ(runSprite({"export", romPath, "7", "-"}, dir.file("stdout.png")).exitCode, 0);
    EXPECT_EQ(readFile(dir.file("stdout.png")), readFile(dir.file("file.png")));

    // Sprite 7's frames, piped into sprite 8: exactly those bytes move.
    const std::string sprite = BRIMVALE_SPRITE;
    const ToolRun piped =
        runShell(R"("$1" export "$2" 7 - | "$1" import "$2" 8 -)", {sprite, romPath});
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(spriteBytes(readFile(romPath), 8), spriteBytes(rom, 7));
    EXPECT_FALSE(fileExists(dir.file("-")));
}

// Reading stops as soon as the input cannot be a sprite image, so that an
// endless or huge input is refused at once, with bounded memory.
TEST(PngExchange, EndlessOrHugeInputsAreRefusedAtOnce)
{
    const TempDir dir;
    const std::string romPath = patternRom(dir, 25);
    const Bytes rom = readFile(romPath);
    ASSERT_EQ(runSprite({"export", romPath, "0", dir.file("ok.png")}).exitCode, 0);
    Bytes huge = readFile(dir.file("ok.png"));
    huge.resize(8 * 1024 * 1024, 0);
    writeFile(dir.file("huge.png"), huge);

    const std::string sprite = BRIMVALE_SPRITE;
    struct Case {
        std::string name;
        std::string script;
        std::string complaint;
    };
    // "$1" is the tool, "$2" the ROM, "$3" a good image, "$4" a huge one.
    const std::vector<Case> cases = {
        {"/dev/zero", R"("$1" import "$2" 0 /dev/zero)",
         "\"/dev/zero\" is a character device, not a file: nothing was read."},
        {"an endless stream after a good header", R"((head -c 33 "$3"; cat /dev/zero) | "$1" import "$2" 0 -)",
         "standard input holds more than 4194304 bytes"},
        {"a huge file after a good header", R"("$1" import "$2" 0 "$4")", "huge.png\" holds more than 4194304 bytes"},
        // Its first bytes already say it is no PNG: reading stops there.
        {"an endless stream whose fourth byte is wrong", R"((printf '\211PNX'; cat /dev/zero) | "$1" import "$2" 0 -)",
         "standard input is not a PNG image."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = runShell(c.script, {sprite, romPath, dir.file("ok.png"), dir.file("huge.png")});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(c.complaint), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("Nothing was written."), std::string::npos) << run.err;
        EXPECT_EQ(readFile(romPath), rom);
    }
}

// Names are the bytes the user gave; the guard against replacing the ROM
// goes by the file itself, not by its name's spelling.
TEST(PngExchange, NamesThatAreNoUtf8StayAsTheyAre)
{
    const TempDir dir;
    const std::string romPath = dir.file("r\xe9.gbc");
    const Bytes rom = patternBytes(kFullRomSize, 26);
    writeFile(romPath, rom);

    const ToolRun exported = runSprite({"export", romPath, "2", dir.file("o\xe9.png")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(folderNames(dir), (std::vector<std::string>{"o\xe9.png", "r\xe9.gbc"}));

    const ToolRun overRom = runSprite({"export", romPath, "2", romPath});
    EXPECT_EQ(overRom.exitCode, 1);
    EXPECT_NE(overRom.err.find("is the ROM itself"), std::string::npos) << overRom.err;
    EXPECT_EQ(readFile(romPath), rom);

    const ToolRun imported = runSprite({"import", romPath, "3", dir.file("o\xe9.png")});
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(spriteBytes(readFile(romPath), 3), spriteBytes(rom, 2));
}

// The decoder's own warnings and errors never reach the terminal: a
// damaged text chunk changes no pixel, and a cut file gets one line of ours.
TEST(PngExchange, OnlyTheToolsOwnWordsReachStandardError)
{
    const TempDir dir;
    const std::string romPath = patternRom(dir, 27);
    ASSERT_EQ(runSprite({"export", romPath, "5", dir.file("ok.png")}).exitCode, 0);
    const Bytes ok = readFile(dir.file("ok.png"));

    // A tEXt chunk with a wrong checksum, right after IHDR.
    Bytes damaged(ok.begin(), ok.begin() + 33);
    const Bytes text = {0, 0, 0, 5, 't', 'E', 'X', 't', 'a', 0, 'b', 'c', 'd', 0xDE, 0xAD, 0xBE, 0xEF};
    damaged.insert(damaged.end(), text.begin(), text.end());
    damaged.insert(damaged.end(), ok.begin() + 33, ok.end());
    writeFile(dir.file("damaged.png"), damaged);
    const ToolRun tolerated = runSprite({"import", romPath, "6", dir.file("damaged.png")});
    EXPECT_EQ(tolerated.exitCode, 0) << tolerated.err;
    EXPECT_EQ(tolerated.err, "");

    Bytes cut = ok;
    cut.resize(ok.size() - 20);
    writeFile(dir.file("cut.png"), cut);
    const ToolRun refused = runSprite({"import", romPath, "6", dir.file("cut.png")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    EXPECT_EQ(refused.err.rfind("brimvale-sprite: \"" + dir.file("cut.png") + "\" is not a readable PNG image: ", 0), 0u)
        << refused.err;
}

// A write that fails at the system's word (here every pwrite, by strace's
// fault injection) exits 1 and leaves the earlier image exactly as it was.
TEST(PngExchange, AFailedWriteReportsItAndKeepsTheEarlierImage)
{
    const std::string strace = BRIMVALE_STRACE;
    if (strace.empty() || runProgram(strace, {"-o", "/dev/null", "true"}).exitCode != 0) {
        GTEST_SKIP() << "strace is not installed or may not trace here";
    }
    const TempDir dir;
    const std::string romPath = patternRom(dir, 28);
    const std::string out = dir.file("keep.png");
    const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};

    for (const std::string fault : {"pwrite64:error=EIO", "fsync:error=EIO", "rename:error=EXDEV"}) {
        SCOPED_TRACE(fault);
        writeFile(out, earlier);
        const ToolRun run = runProgram(strace, {"-f", "-o", "/dev/null", "-e", "inject=" + fault, BRIMVALE_SPRITE,
                                                "export", romPath, "9", out});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("keep.png\" could not be written"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("keep.png\" was left as it was."), std::string::npos) << run.err;
        EXPECT_EQ(readFile(out), earlier);
        EXPECT_EQ(folderNames(dir), (std::vector<std::string>{"keep.png", "rom.gbc"}));
    }
}

// The import's ROM side as the system fails it: each message says what the
// file holds afterwards, and says "Nothing was written." only when so.
TEST(PngExchange, AFailedImportSaysWhatTheRomHolds)
{
    const std::string strace = BRIMVALE_STRACE;
    if (strace.empty() || runProgram(strace, {"-o", "/dev/null", "true"}).exitCode != 0) {
        GTEST_SKIP() << "strace is not installed or may not trace here";
    }
    const TempDir dir;
    const std::string romPath = patternRom(dir, 29);
    const Bytes rom = readFile(romPath);
    ASSERT_EQ(runSprite({"export", patternRom(dir, 30, "other.gbc"), "3", dir.file("in.png")}).exitCode, 0);

    struct Case {
        std::string fault;
        std::string message;
        bool romUnchanged;
    };
    const std::vector<Case> cases = {
        // The bytes to be replaced are read first, so that a failed write can be undone.
        {"pread64:error=EIO",
         "rom.gbc\" could not be read at bytes 787392 to 787775: Input/output error. Nothing was written.", true},
        {"pwrite64:error=ENOSPC",
         "rom.gbc\" could not be written at bytes 787392 to 787775: No space left on device. Nothing was written.", true},
        {"fsync:error=EIO",
         "rom.gbc\" may not keep bytes 787392 to 787775: they were written but could not be flushed to the storage "
         "device (Input/output error). The file's bytes 787392 to 787775 hold the new bytes but may not be kept; "
         "every other byte is unchanged.",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        writeFile(romPath, rom);
        // Only the calls on the ROM fail, not those of the loader.
        const ToolRun run = runProgram(strace, {"-f", "-o", "/dev/null", "-P", romPath, "-e", "inject=" + c.fault,
                                                BRIMVALE_SPRITE, "import", romPath, "2", dir.file("in.png")});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        if (c.romUnchanged) {
            EXPECT_EQ(readFile(romPath), rom);
        }
    }
}

}  // namespace
}  // namespace clitest
