/*
 * Runs the sprite program as a separate process on a demo ROM in a temporary folder and judges it
 * by exit code, printed text and the bytes left on disk. The import tests share one path:
 * export-all writes the images and manifest, a test may alter some of them, import-all runs, and
 * the ROM is compared with a copy read beforehand. The rule they hold the program to is that an
 * import applies whole or leaves the ROM as it was. Each test builds its own folder and ROM.
 */
#include "CliTestSupport.h"

#include "Catalogue.h"
#include "FrameMath.h"
#include "SpriteFrame.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace clitest {
namespace {

using testsupport::folderNames;

std::string demoRom(const TempDir& dir)
{
    const std::string path = dir.file("demo.gbc");
    const ToolRun made = runProgram(BRIMVALE_MAKE_DEMO_ROM, {path});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return path;
}

// The full timespec is kept, because a rewrite within the same second would look like no write if
// whole seconds were compared.
struct timespec modified(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mtim;
}

// Gives pixel (x, y) of a folder image another colour index, and says which.
int changePixel(const std::string& image, int x, int y)
{
    IndexGrid grid = readIndices(image);
    // Pixels run row by row over the whole image, so y counts on through the stacked frames: in an
    // image 16 wide, (11, 54) is index 54 * 16 + 11 = 875.
    int& index = grid.indices[static_cast<std::size_t>(y * grid.width + x)];
    // Each index from 0 to 3 becomes a different one, 3 going round to 0, so the edit always
    // shows.
    index = (index + 1) % 4;
    savePng(paletteImage(grid, displayColours()), image);
    return index;
}

void appendLine(const std::string& path, const std::string& line)
{
    std::ofstream(path, std::ios::app) << line << '\n';
}

TEST(ExportAllCommand, WritesOneImagePerEntryInCatalogueOrderAndAManifest)
{
    TempDir dir;
    const std::string rom = demoRom(dir);
    const std::string folder = dir.file("art/sprites");
    const ToolRun run = runSprite({"export-all", rom, folder});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "68 images and manifest.txt written to \"" + folder + "\".\n");

    // The 68 images and the manifest make 69 names. Two-digit prefixes sort before the m of
    // manifest.txt, so position n is expected to be sprite n.
    const std::vector<std::string> names = folderNames(folder);
    ASSERT_EQ(names.size(), 69u);
    EXPECT_EQ(names[0], "00-hero-walking.png");
    EXPECT_EQ(names[3], "03-prof-brenlow.png");
    EXPECT_EQ(names[54], "54-boy-jorrin.png");
    EXPECT_EQ(names[63], "63-dancing-tree-4.png");
    EXPECT_EQ(names[68], "manifest.txt");

    // Each image is what export writes for its entry.
    for (const int sprite : {0, 41, 67}) {
        const std::string single = dir.file("single.png");
        ASSERT_EQ(runSprite({"export", rom, std::to_string(sprite), single}).exitCode, 0);
        EXPECT_EQ(readFile(folder + "/" + names[static_cast<std::size_t>(sprite)]), readFile(single)) << sprite;
    }
    const Bytes manifest = readFile(folder + "/manifest.txt");
    const std::string text(manifest.begin(), manifest.end());
    EXPECT_NE(text.find("\n0\t0x0C0000\t0-Hero Walking\t00-hero-walking.png\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n67\t0x0C7680\t67-Note(1)\t67-note-1.png\n"), std::string::npos) << text;
}

TEST(ExportAllCommand, RefusesARomTooShortOrAFolderThatIsAFile)
{
    TempDir dir;
    const std::string rom = dir.file("short.gb");
    // Sprite 67 starts at 0x0C7680, which is 816768, so its frame 3 starts 3 * 64 bytes later at
    // 816960 and ends at 817023. A ROM of 817000 bytes breaks off inside that frame.
    writeFile(rom, patternBytes(817000, 4));
    const ToolRun shortRom = runSprite({"export-all", rom, dir.file("art")});
    EXPECT_EQ(shortRom.exitCode, 1);
    EXPECT_NE(shortRom.err.find("is too short for sprite 67 (67-Note(1)): frame 3 needs bytes 816960 to 817023"), std::string::npos)
        << shortRom.err;
    EXPECT_NE(shortRom.err.find("Nothing was written."), std::string::npos);
    EXPECT_FALSE(fileExists(dir.file("art")));

    const std::string full = dir.file("full.gb");
    writeFile(full, patternBytes(kFullRomSize, 4));
    const ToolRun notFolder = runSprite({"export-all", full, rom});
    EXPECT_EQ(notFolder.exitCode, 1);
    EXPECT_NE(notFolder.err.find("short.gb\" is not a folder. Nothing was written."), std::string::npos)
        << notFolder.err;
}

TEST(ImportAllCommand, AnUntouchedFolderWritesNothing)
{
    TempDir dir;
    const std::string rom = demoRom(dir);
    const Bytes before = readFile(rom);
    ASSERT_EQ(runSprite({"export-all", rom, dir.file("art")}).exitCode, 0);
    // Equal bytes would not prove that nothing was written, since rewriting the same content
    // passes that check too. The time is taken after the export, so it covers the import alone.
    const struct timespec stamp = modified(rom);

    const ToolRun run = runSprite({"import-all", rom, dir.file("art")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "0 frames changed in 0 sprites of 68.\n");
    EXPECT_EQ(readFile(rom), before);
    const struct timespec after = modified(rom);
    EXPECT_TRUE(after.tv_sec == stamp.tv_sec && after.tv_nsec == stamp.tv_nsec) << "the ROM was written to";
}

TEST(ImportAllCommand, OnePixelChangedChangesExactlyItsBits)
{
    TempDir dir;
    const std::string rom = demoRom(dir);
    const Bytes before = readFile(rom);
    ASSERT_EQ(runSprite({"export-all", rom, dir.file("art")}).exitCode, 0);
    // Frame 3 of sprite 9, pixel (11, 6) of that frame.
    const int index = changePixel(dir.file("art/09-punk.png"), 11, 3 * 16 + 6);

    const ToolRun run = runSprite({"import-all", rom, dir.file("art"), "--fix-checksum"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("1 frame changed in 1 sprite of 68.\n"), std::string::npos) << run.out;

    // The expected ROM is made by editing the frame's bytes through SpriteFrame, with no image
    // involved, so the import is checked against a second route to the same result.
    Bytes expected = before;
    const std::int64_t offset = rom::frameOffset(rom::catalogue()[9].baseOffset, 3);
    modCore::SpriteFrame frame = modCore::SpriteFrame::fromBytes(
        std::span<const std::uint8_t, modCore::kFrameBytes>(expected.data() + offset, modCore::kFrameBytes));
    const int oldIndex = frame.pixel(11, 6);
    frame.setPixel(11, 6, index);
    const auto bytes = frame.toBytes();
    std::copy(bytes.begin(), bytes.end(), expected.begin() + offset);

    const Bytes after = readFile(rom);
    ASSERT_EQ(after.size(), before.size());
    int changedBits = 0;
    for (std::size_t at = 0; at < after.size(); ++at) {
        if (at == 0x14E || at == 0x14F) {
            continue;  // the global checksum, asked for
        }
        ASSERT_EQ(after[at], expected[at]) << "byte " << at;
        changedBits += std::popcount(static_cast<unsigned>(after[at] ^ before[at]));
    }
    // A pixel's two index bits lie in separate planes, so the ROM bits flipped are those in which
    // the indices differ: 0 to 1 flips one, 1 to 2 flips two.
    EXPECT_EQ(changedBits, std::popcount(static_cast<unsigned>(oldIndex ^ index)));
    // This shows that info prints the checksum line at all; without it, the absence of "wrong"
    // below would prove little.
    EXPECT_NE(runSprite({"info", rom}).out.find("Global checksum  stored"), std::string::npos);
    EXPECT_EQ(runSprite({"info", rom}).out.find("wrong"), std::string::npos) << "both checksums are right";
}

TEST(ImportAllCommand, OneBadImageOrABadManifestWritesNothing)
{
    TempDir dir;
    const std::string rom = demoRom(dir);
    const std::string art = dir.file("art");
    ASSERT_EQ(runSprite({"export-all", rom, art}).exitCode, 0);
    // This valid edit stays pending through the refused imports below, so one that wrote good
    // images before meeting the bad part would show as a changed ROM.
    changePixel(art + "/01-hero-bicycle.png", 0, 0);
    const Bytes before = readFile(rom);

    // A colour that is neither a display colour nor a grey, in one image.
    IndexGrid grid = readIndices(art + "/30-girl.png");
    QList<QRgb> colours = displayColours();
    colours[2] = qRgb(0x12, 0x34, 0x56);
    grid.indices[0] = 2;
    savePng(colourImage(grid, colours), art + "/30-girl.png");
    const ToolRun bad = runSprite({"import-all", rom, art, "--fix-checksum"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("30-girl.png\": pixel (0, 0) is #123456"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("Nothing was written to \"" + rom + "\"."), std::string::npos) << bad.err;
    EXPECT_EQ(readFile(rom), before);

    // The ROM is still unchanged, so exporting sprite 30 again restores a good image and leaves
    // the manifest as the one thing wrong below.
    ASSERT_EQ(runSprite({"export", rom, "30", art + "/30-girl.png"}).exitCode, 0);
    const std::string manifest = art + "/manifest.txt";
    const Bytes goodManifest = readFile(manifest);
    const std::vector<std::pair<std::string, std::string>> badLines = {
        {"3\t0x0C0780\t3-Somebody\t03-prof-brenlow.png", "line 70: entry 3 is 0x0C0540 \"3-Prof. Brenlow\" in the catalogue, not 0x0C0780 \"3-Somebody\"."},
        {"0\t0x0C0000\t0-Hero Walking\t00-hero-walking.png", "line 70: entry 0 stands on an earlier line already."},
        {"68\t0x0C7800\t68-Nobody\tx.png", "line 70: the index \"68\" is not a catalogue index from 0 to 67."},
        {"2\t0x0C03C0\t2-Rival\t../02-rival.png", "line 70: \"../02-rival.png\" is not the name of a file"},
        {"2 0x0C03C0 2-Rival", "line 70: it has 1 fields; a line needs 4"},
    };
    for (const auto& [line, message] : badLines) {
        writeFile(manifest, goodManifest);
        appendLine(manifest, line);
        const ToolRun run = runSprite({"import-all", rom, art});
        EXPECT_EQ(run.exitCode, 1) << line;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("Nothing was written to"), std::string::npos) << run.err;
        EXPECT_EQ(readFile(rom), before);
    }

    // A manifest of one line imports only that sprite.
    writeFile(manifest, {});
    appendLine(manifest, "1\t0x0C0180\t1-Hero Bicycle\t01-hero-bicycle.png");
    const ToolRun one = runSprite({"import-all", rom, art});
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(one.out, "1 frame changed in 1 sprite of 1.\n");
}

// Each step of the write fails in turn (strace injects the fault): the ROM
// is wholly old, no temporary file is left beside it, and the message says
// so; a folder that cannot be flushed after the rename leaves the new ROM.
TEST(ImportAllCommand, AWriteThatFailsLeavesTheRomWhollyOldOrWhollyNew)
{
    const std::string strace = BRIMVALE_STRACE;
    if (strace.empty() || runProgram(strace, {"-o", "/dev/null", "true"}).exitCode != 0) {
        GTEST_SKIP() << "strace is not installed or may not trace here";
    }
    TempDir dir;
    const std::string rom = demoRom(dir);
    const std::string art = dir.file("art");
    ASSERT_EQ(runSprite({"export-all", rom, art}).exitCode, 0);
    changePixel(art + "/04-jorrin.png", 5, 5);
    // Row 90 is row 10 of frame 5, since 5 * 16 = 80. With changes in two sprites, a half-done
    // write differs from both the old and the new ROM.
    changePixel(art + "/40-boy.png", 5, 90);
    const Bytes before = readFile(rom);
    // A copy imported without faults supplies the wholly new bytes to compare with.
    const std::string ok = dir.file("ok.gbc");
    writeFile(ok, before);
    ASSERT_EQ(runSprite({"import-all", ok, art}).exitCode, 0);
    const Bytes after = readFile(ok);
    ASSERT_NE(after, before);

    // A fault for strace to inject, the text the program must print for it, and which of the two
    // ROM states must remain.
    struct Injection {
        std::string fault;
        std::string message;
        bool romIsNew;
    };
    // The cases follow the order of the write: data, flush of the new file, rename over the ROM,
    // flush of the folder. when=1 and when=2 pick the first and second fsync; the rename lies
    // between them, so just the last case ends with the new ROM.
    const std::vector<Injection> injections = {
        {"pwrite64:error=ENOSPC", "No space left on device. \"" + rom + "\" was left as it was.", false},
        {"fsync:error=EIO:when=1", "could not be flushed to the storage device (Input/output error). \"" + rom +
                                       "\" was left as it was.", false},
        {"rename:error=EXDEV", "the new file could not take its name", false},
        {"fsync:error=EIO:when=2", "was written, but its folder could not be flushed", true},
    };
    for (const Injection& injection : injections) {
        SCOPED_TRACE(injection.fault);
        writeFile(rom, before);
        // -f follows threads and child processes, and -o /dev/null keeps strace's log out of the
        // standard error searched below. strace exits with the code of the program it ran.
        const ToolRun run = runProgram(strace, {"-f", "-o", "/dev/null", "-e", "inject=" + injection.fault,
                                                BRIMVALE_SPRITE, "import-all", rom, art});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(injection.message), std::string::npos) << run.err;
        EXPECT_EQ(readFile(rom), injection.romIsNew ? after : before);
        // The three entries are demo.gbc, ok.gbc and the art folder.
        EXPECT_EQ(testsupport::folderNames(dir.path()).size(), 3u) << "a temporary file was left";
    }
}

}  // namespace
}  // namespace clitest
