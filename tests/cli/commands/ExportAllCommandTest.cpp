#include "tests/cli/commands/DemoRom.h"
#include "tests/cli/commands/SpriteFolderFixtures.h"

#include "core/SpriteFrame.h"
#include "rom/Catalogue.h"
#include "rom/FrameMath.h"
#include "tests/support/FullFileSystem.h"
#include "tests/support/NodeFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace clitest {
namespace {

using testsupport::folderNames;

TEST(ExportAllCommand, WritesOneImagePerEntryInCatalogueOrderAndAManifest)
{
    TempDir dir;
    const std::string rom = demoRom(dir);
    // Neither art nor sprites exists yet, so the tool has to make both levels itself.
    const std::string folder = dir.file("art/sprites");
    const ToolRun run = runSprite({"export-all", rom, folder});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "68 images and manifest.txt written to \"" + folder + "\".\n");

    // The two-digit prefixes make name order equal to catalogue order, so names[n] is the image of
    // sprite n. Digits sort before letters, which puts manifest.txt at index 68, after images 0 to
    // 67.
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
        // Whole files are compared, not just pixels, so both commands must also encode the image
        // alike.
        EXPECT_EQ(readFile(folder + "/" + names[static_cast<std::size_t>(sprite)]), readFile(single)) << sprite;
    }
    const Bytes manifest = readFile(folder + "/manifest.txt");
    const std::string text(manifest.begin(), manifest.end());
    // The line break at each end pins a complete manifest line: number, ROM offset, catalogue name
    // and file name, parted by tabs. 0x0C0000 is byte 786432, where sprite 0 begins, and 0x0C7680
    // is byte 816768, where sprite 67 does.
    EXPECT_NE(text.find("\n0\t0x0C0000\t0-Hero Walking\t00-hero-walking.png\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n67\t0x0C7680\t67-Note(1)\t67-note-1.png\n"), std::string::npos) << text;
}

// A delay for images that keep none is wrong usage, told before any folder is made.
TEST(ExportAllCommand, ADelayForPngImagesIsWrongUsage)
{
    TempDir dir;
    const std::string art = dir.file("art");
    const ToolRun run = runSprite({"export-all", demoRom(dir), art, "--delay", "100"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "brimvale-sprite: --delay 100: a PNG image keeps no delay; only a file that holds frames does. "
                       "Nothing was written.\n");
    EXPECT_FALSE(fileExists(art));
}

TEST(ExportAllCommand, RefusesARomTooShortOrAFolderThatIsAFile)
{
    TempDir dir;
    const std::string rom = dir.file("short.gb");
    // Sprite 67 starts at byte 816768 and a frame takes 64 bytes, so frame 2 ends at 816959 and
    // fits, while frame 3 would end at 817023, past the last byte, 816999. The shortfall is in the
    // last sprite, so a size check made image by image would leave earlier images behind.
    writeFile(rom, patternBytes(817000, 4));
    const ToolRun shortRom = runSprite({"export-all", rom, dir.file("art")});
    EXPECT_EQ(shortRom.exitCode, 1);
    EXPECT_NE(shortRom.err.find("is too short for sprite 67 (67-Note(1)): frame 3 needs bytes 816960 to 817023"), std::string::npos)
        << shortRom.err;
    EXPECT_NE(shortRom.err.find("Nothing was written."), std::string::npos);
    EXPECT_FALSE(fileExists(dir.file("art")));

    const std::string full = dir.file("full.gb");
    writeFile(full, patternBytes(kFullRomSize, 4));
    // The short ROM serves as the folder argument because it is an existing regular file. The ROM
    // to read is full size this time, so the size check cannot be what refuses.
    const ToolRun notFolder = runSprite({"export-all", full, rom});
    EXPECT_EQ(notFolder.exitCode, 1);
    EXPECT_NE(notFolder.err.find("short.gb\" is not a folder. Nothing was written."), std::string::npos)
        << notFolder.err;
}

// A new folder is made where its name leads, as the system follows it: ".."
// after a link is the folder that holds the link's target.
TEST(ExportAllCommand, MakesANewFolderWhereItsNameLeads)
{
    TempDir dir;
    const std::string rom = dir.file("full.gb");
    writeFile(rom, patternBytes(kFullRomSize, 4));
    std::filesystem::create_directories(dir.file("deep/target"));
    std::filesystem::create_directory_symlink(dir.file("deep/target"), dir.file("link"));
    const ToolRun run = runSprite({"export-all", rom, dir.file("link/../new/art")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(folderNames(dir.file("deep/new/art")).size(), 69u);
    EXPECT_FALSE(fileExists(dir.file("new")));
}

// A link, FIFO or folder in the place of one of the folder's files: export-all
// refuses before anything is written, so nothing outside the folder is
// written through a name inside it.
TEST(ExportAllCommand, ANameInTheFolderThatIsNotARegularFileIsRefusedBeforeAnyWrite)
{
    TempDir dir;
    const std::string rom = dir.file("full.gb");
    writeFile(rom, patternBytes(kFullRomSize, 4));
    const std::string victim = dir.file("victim.txt");
    struct Planted {
        std::string name;
        std::string kind;
        std::function<void(const std::string&)> plant;
    };
    const std::vector<Planted> cases = {
        {"00-hero-walking.png", "a link", [](const std::string& at) { std::filesystem::create_symlink("../victim.txt", at); }},
        {"67-note-1.png", "a link", [](const std::string& at) { std::filesystem::create_symlink("../nowhere.txt", at); }},
        {"05-keldo.png", "a FIFO", [](const std::string& at) { testsupport::require(testsupport::makeFifo(at)); }},
        {"manifest.txt", "a FIFO", [](const std::string& at) { testsupport::require(testsupport::makeFifo(at)); }},
        {"manifest.txt", "a folder", [](const std::string& at) { ASSERT_TRUE(std::filesystem::create_directory(at)); }},
    };
    for (const Planted& planted : cases) {
        SCOPED_TRACE(planted.name + " " + planted.kind);
        const std::string art = dir.file("art");
        std::filesystem::remove_all(art);
        std::filesystem::create_directory(art);
        writeFile(victim, {'k', 'e', 'e', 'p'});
        const std::string at = art + "/" + planted.name;
        try {
            ASSERT_NO_FATAL_FAILURE(planted.plant(at));
        } catch (const testsupport::FixtureUnavailable& unmade) {
            GTEST_SKIP() << unmade.reason;
        }
        const ToolRun run = runSprite({"export-all", rom, art});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("\"" + at + "\" is " + planted.kind + ", not a regular file"), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("Nothing was written."), std::string::npos) << run.err;
        EXPECT_EQ(readFile(victim), (Bytes{'k', 'e', 'e', 'p'}));
        EXPECT_EQ(folderNames(art), std::vector<std::string>{planted.name}) << "a file was written";
        EXPECT_FALSE(fileExists(dir.file("nowhere.txt")));
    }
}

// The ROM itself lies in the folder under the name of an image or of the
// manifest: replacing that file would lose the ROM, so export-all refuses
// before it writes any file.
TEST(ExportAllCommand, RefusesToWriteOverTheRomInTheFolder)
{
    TempDir dir;
    const std::string art = dir.file("art");
    const Bytes rom = patternBytes(kFullRomSize, 4);
    struct Case {
        std::string name;
        std::string refusal;
        std::size_t files;  // in the folder afterwards, the ROM among them
    };
    const std::vector<Case> cases = {
        {"03-prof-brenlow.png",
         " is the ROM itself; the images must go to another folder. Nothing was written.", 1},
        {"manifest.txt", " is the ROM itself; the manifest must go to another folder. Nothing was written.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(art);
        std::filesystem::create_directory(art);
        const std::string romPath = art + "/" + c.name;
        writeFile(romPath, rom);
        const ToolRun run = runSprite({"export-all", romPath, art});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("\"" + romPath + "\"" + c.refusal), std::string::npos) << run.err;
        EXPECT_EQ(readFile(romPath), rom);
        EXPECT_EQ(folderNames(art).size(), c.files);
    }
}

// Each file is flushed before it takes its name, and the folder once, after
// the last: a folder flush per file would double the job's waits on the device.
TEST(ExportAllCommand, FlushesEachFileBeforeItsRenameAndTheFolderOnceAtTheEnd)
{
    TempDir dir;
    const std::string rom = dir.file("full.gb");
    writeFile(rom, patternBytes(kFullRomSize, 4));
    // The trace comes back as one letter per call, f for a flush and r for a rename, in the order
    // they were made.
    const std::optional<std::string> calls =
        flushesAndRenames({"export-all", rom, dir.file("art")}, dir.file("trace.txt"));
    if (!calls) {
        GTEST_SKIP() << "strace is not installed or may not trace here";
    }
    std::string expected;
    // 68 images and the manifest make 69 pairs. With the flush before them and the one after, the
    // run has 71 flushes and 69 renames.
    for (int file = 0; file < 69; ++file) {
        expected += "fr";
    }
    // The folder, new, is flushed into the one that holds it first.
    EXPECT_EQ(*calls, "f" + expected + "f");
}

// A flush fails (strace injects the fault): the message says what became of
// the file it was for, and which files before it were written and kept. A
// "+" fails every flush from that one on, the folder's too.
TEST(ExportAllCommand, AFlushThatFailsSaysWhatWasWrittenAndWhatMayNotBeKept)
{
    if (!canTrace()) {
        GTEST_SKIP() << "strace is not installed or may not trace here";
    }
    TempDir dir;
    const std::string rom = dir.file("full.gb");
    writeFile(rom, patternBytes(kFullRomSize, 4));
    const std::string art = dir.file("art");
    const std::string quotedArt = "\"" + art + "\"";
    const std::string notFlushed = ", but the folder could not be flushed to the storage device (Input/output error), "
                                   "so after a crash ";
    struct Case {
        std::string when;
        std::string message;
        std::size_t files;
    };
    const std::vector<Case> cases = {
        {"1", "00-hero-walking.png\" could not be written: the new bytes could not be flushed to the storage device "
              "(Input/output error). No file was made. No image before it was written, and no manifest.", 0},
        {"2+", "01-hero-bicycle.png\" could not be written: the new bytes could not be flushed to the storage device "
               "(Input/output error). No file was made. Before it, the image of sprite 0 was written to " + quotedArt +
               notFlushed + "it may not be kept; no later image and no manifest was.", 1},
        {"4", "03-prof-brenlow.png\" could not be written: the new bytes could not be flushed to the storage device "
              "(Input/output error). No file was made. Before it, the images of sprites 0 to 2 were written to " +
              quotedArt + "; no later image and no manifest was.", 3},
        {"4+", "Before it, the images of sprites 0 to 2 were written to " + quotedArt + notFlushed +
               "they may not be kept; no later image and no manifest was.", 3},
        {"69", "manifest.txt\" could not be written: the new bytes could not be flushed to the storage device "
               "(Input/output error). No file was made. Every image was written.", 68},
        {"69+", "No file was made. Every image was written to " + quotedArt + notFlushed + "the images may not be kept.",
         68},
        {"70", "The 68 images and manifest.txt were written to " + quotedArt + notFlushed +
               "the images and the manifest may not be kept.", 69},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.when);
        std::filesystem::remove_all(art);
        std::filesystem::create_directory(art);
        const ToolRun run = runTraced({"-e", "inject=fsync:error=EIO:when=" + test.when}, {"export-all", rom, art});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(test.message), std::string::npos) << run.err;
        EXPECT_EQ(folderNames(art).size(), test.files) << "a file too many or too few, or a temporary file left";
    }

    // A folder that export-all makes is flushed into the folder that holds
    // it, each level of it, before any image goes in; the images follow.
    // Until the first is in, a failure removes every level it made again.
    const std::string deep = dir.file("new/art");
    const std::string removed = " The folders \"" + deep + "\" and \"" + dir.file("new") +
                                "\" made for the images were removed again.";
    const std::vector<Case> made = {
        {"1", "\"" + deep + "\" was made, but the folder that holds \"" + dir.file("new") +
                  "\" could not be flushed to the storage device (Input/output error)." + removed +
                  " Nothing was written.", 0},
        {"2", "\"" + deep + "\" was made, but the folder that holds it could not be flushed to the storage device "
              "(Input/output error)." + removed + " Nothing was written.", 0},
        {"3", "00-hero-walking.png\" could not be written: the new bytes could not be flushed to the storage device "
              "(Input/output error). No file was made. No image before it was written, and no manifest." + removed, 0},
    };
    for (const Case& test : made) {
        SCOPED_TRACE("new folder, flush " + test.when);
        std::filesystem::remove_all(dir.file("new"));
        const ToolRun run = runTraced({"-e", "inject=fsync:error=EIO:when=" + test.when}, {"export-all", rom, deep});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "brimvale-sprite: " + (test.when == "3" ? "\"" + deep + "/" : std::string()) + test.message +
                               "\n");
        EXPECT_FALSE(fileExists(dir.file("new"))) << "a folder made for the images is left";
    }

    // A folder made that cannot be removed again is named, and said to be
    // there, empty; an earlier image kept in a folder made keeps it.
    const std::vector<Case> stuck = {
        {"1", "The folder \"" + deep + "\" made for the images could not be removed again (Device or resource busy): "
              "it is there, empty, inside \"" + dir.file("new") + "\", which was made for them too.", 1},
        {"2", "The folder \"" + deep + "\" made for the images was removed again. The folder \"" + dir.file("new") +
                  "\" made for the images could not be removed again (Device or resource busy): it is there, empty.",
         0},
    };
    for (const Case& test : stuck) {
        SCOPED_TRACE("removal fails, rmdir " + test.when);
        std::filesystem::remove_all(dir.file("new"));
        const ToolRun run =
            runTraced({"-e", "inject=fsync:error=EIO:when=3", "-e", "inject=rmdir:error=EBUSY:when=" + test.when},
                      {"export-all", rom, deep});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("No image before it was written, and no manifest. " + test.message + "\n"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(folderNames(dir.file("new")).size(), test.files);
        EXPECT_EQ(folderNames(dir.file("new")).size() == 1, fileExists(deep));
    }
    // A level that cannot be made is named; what was made above it goes again.
    const std::vector<Case> unmade = {
        {"1", "\"" + deep + "\" cannot be made: the folder \"" + dir.file("new") +
                  "\" that would hold it could not be made (Input/output error). Nothing was written.", 0},
        {"2", "\"" + deep + "\" cannot be made: Input/output error. The folder \"" + dir.file("new") +
                  "\" made for the images was removed again. Nothing was written.", 0},
    };
    for (const Case& test : unmade) {
        SCOPED_TRACE("mkdir " + test.when + " fails");
        std::filesystem::remove_all(dir.file("new"));
        const ToolRun run = runTraced({"-e", "inject=mkdir:error=EIO:when=" + test.when}, {"export-all", rom, deep});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "brimvale-sprite: " + test.message + "\n");
        EXPECT_FALSE(fileExists(dir.file("new")));
    }

    std::filesystem::remove_all(dir.file("new"));
    const ToolRun later = runTraced({"-e", "inject=fsync:error=EIO:when=4"}, {"export-all", rom, deep});
    EXPECT_EQ(later.exitCode, 1);
    EXPECT_EQ(later.err.find("removed again"), std::string::npos) << later.err;
    EXPECT_EQ(folderNames(deep), std::vector<std::string>{"00-hero-walking.png"});
}

// On a full disk the folders are made but no image goes in: the run fails,
// says no file was made, and removes again each folder it made, never one
// that was there before it.
TEST(ExportAllCommand, OnAFullDiskLeavesNoFolderItMade)
{
    TempDir dir;
    const std::string rom = dir.file("full.gb");
    writeFile(rom, patternBytes(kFullRomSize, 4));
    const std::string disk = dir.file("disk");
    std::filesystem::create_directory(disk);
    const testsupport::FullFileSystem full(disk);
    if (full.unmade()) {
        GTEST_SKIP() << *full.unmade();
    }
    const std::string deep = disk + "/new/art";
    const ToolRun run = runSprite({"export-all", rom, deep});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "brimvale-sprite: \"" + deep + "/00-hero-walking.png\" could not be written: No space left on "
                       "device. No file was made. No image before it was written, and no manifest. The folders \"" +
                           deep + "\" and \"" + disk + "/new\" made for the images were removed again.\n");
    EXPECT_EQ(folderNames(disk), std::vector<std::string>{"filler"});

    std::filesystem::create_directory(disk + "/there");
    const ToolRun existing = runSprite({"export-all", rom, disk + "/there"});
    EXPECT_EQ(existing.exitCode, 1);
    EXPECT_EQ(existing.err.find("removed again"), std::string::npos) << existing.err;
    EXPECT_EQ(folderNames(disk), (std::vector<std::string>{"filler", "there"}));
    EXPECT_TRUE(std::filesystem::is_empty(disk + "/there"));
}

// A fault is named by the call that failed (strace injects it on one path):
// a look at the manifest's name is not a file that cannot be made, and the
// folder's close after its flush is not a flush.
TEST(ExportAllCommand, AFaultIsNamedByTheCallThatFailed)
{
    if (!canTrace()) {
        GTEST_SKIP() << "strace is not installed or may not trace here";
    }
    TempDir dir;
    const std::string rom = dir.file("full.gb");
    writeFile(rom, patternBytes(kFullRomSize, 4));
    const std::string art = dir.file("art");
    const std::string manifest = art + "/manifest.txt";
    struct Case {
        std::string name;
        std::string path;    // the one path the fault is injected on
        std::string inject;
        std::string message;
        std::size_t files;
    };
    const std::vector<Case> cases = {
        // The manifest's name is looked at (lstat) before anything is written,
        // then by the guard against the ROM (stat), then by the replacement.
        {"the first look at the manifest's name", manifest, "newfstatat:error=EIO:when=1",
         "\"" + manifest + "\" could not be looked at: Input/output error. Nothing was written.", 0},
        {"the replacement's look at the manifest's name", manifest, "newfstatat:error=EIO:when=4",
         "\"" + manifest + "\" cannot be written: what stands at that name could not be looked at (Input/output "
         "error). Nothing was made or changed. Every image was written.", 68},
        {"the look at the folder", art, "newfstatat:error=EIO:when=1",
         "\"" + art + "\" could not be looked at: Input/output error. Nothing was written.", 0},
        // The folder is closed once after the listing for temporary files,
        // then after its flush.
        {"the folder's close after its flush", art, "close:error=EIO:when=2",
         "The 68 images and manifest.txt were written to \"" + art + "\", but the folder could not be closed after "
         "its flush to the storage device (Input/output error).", 69},
        {"the folder's open for its flush", art, "openat:error=EACCES:when=3",
         "The 68 images and manifest.txt were written to \"" + art + "\", but the folder could not be opened to be "
         "flushed to the storage device (Permission denied), so after a crash the images and the manifest may not be "
         "kept.", 69},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::filesystem::remove_all(art);
        std::filesystem::create_directory(art);
        const ToolRun run = runTraced({"-P", test.path, "-e", "inject=" + test.inject}, {"export-all", rom, art});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "brimvale-sprite: " + test.message + "\n");
        EXPECT_EQ(folderNames(art).size(), test.files);
    }
}

}  // namespace
}  // namespace clitest
