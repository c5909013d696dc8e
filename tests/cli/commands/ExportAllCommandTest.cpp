#include "DemoRom.h"
#include "SpriteFolderFixtures.h"

#include "Catalogue.h"
#include "FrameMath.h"
#include "NodeFixtures.h"
#include "SpriteFrame.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <functional>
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
    const std::string folder = dir.file("art/sprites");
    const ToolRun run = runSprite({"export-all", rom, folder});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "68 images and manifest.txt written to \"" + folder + "\".\n");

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
        {"00-hero-walking.png", "a link", [](const std::string& at) { ASSERT_EQ(::symlink("../victim.txt", at.c_str()), 0); }},
        {"67-note-1.png", "a link", [](const std::string& at) { ASSERT_EQ(::symlink("../nowhere.txt", at.c_str()), 0); }},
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

// An image's folder cannot be flushed after it took its name: the message
// says that image was written, and which were written before it.
TEST(ExportAllCommand, AFolderFlushThatFailsSaysWhatWasWritten)
{
    const std::string strace = BRIMVALE_STRACE;
    if (strace.empty() || runProgram(strace, {"-o", "/dev/null", "true"}).exitCode != 0) {
        GTEST_SKIP() << "strace is not installed or may not trace here";
    }
    TempDir dir;
    const std::string rom = dir.file("full.gb");
    writeFile(rom, patternBytes(kFullRomSize, 4));
    const std::string art = dir.file("art");
    // Each image takes two flushes, its own and then its folder's.
    const std::vector<std::pair<int, std::string>> cases = {
        {2, "00-hero-walking.png\" was written, but its folder could not be flushed to the storage device "
            "(Input/output error), so after a crash the folder may not show the new file. No image before it was "
            "written, and no manifest."},
        {4, "01-hero-bicycle.png\" was written, but its folder could not be flushed to the storage device "
            "(Input/output error), so after a crash the folder may not show the new file. Before it, the image of "
            "sprite 0 was written to \"" + art + "\"; no later image and no manifest was."},
        {8, "03-prof-brenlow.png\" was written, but its folder could not be flushed to the storage device "
            "(Input/output error), so after a crash the folder may not show the new file. Before it, the images of "
            "sprites 0 to 2 were written to \"" + art + "\"; no later image and no manifest was."},
    };
    for (const auto& [when, message] : cases) {
        SCOPED_TRACE(when);
        std::filesystem::remove_all(art);
        const ToolRun run = runProgram(strace, {"-f", "-o", "/dev/null", "-e",
                                                "inject=fsync:error=EIO:when=" + std::to_string(when), BRIMVALE_SPRITE,
                                                "export-all", rom, art});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_EQ(folderNames(art).size(), static_cast<std::size_t>(when / 2));
    }
}

}  // namespace
}  // namespace clitest
