#include "tests/cli/commands/DemoRom.h"
#include "tests/cli/commands/SpriteFolderFixtures.h"

#include "tests/support/RunningProgram.h"
#include "tests/support/WriteProtection.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace clitest {
namespace {

using testsupport::RunningProgram;

// A save as a paint program makes it by writing a new file beside the old
// one and renaming it over it.
void saveByRename(const std::string& path, const Bytes& bytes)
{
    const std::string saving = path + ".saving";
    writeFile(saving, bytes);
    ASSERT_EQ(std::rename(saving.c_str(), path.c_str()), 0) << path;
}

// A save in place in three writes with a pause between them, as a program
// that writes its file part by part makes it.
void saveInPlace(const std::string& path, const Bytes& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0) << path;
    const std::size_t part = (bytes.size() + 2) / 3;
    for (std::size_t at = 0; at < bytes.size(); at += part) {
        const std::size_t length = std::min(part, bytes.size() - at);
        ASSERT_EQ(::write(fd, bytes.data() + at, length), static_cast<ssize_t>(length));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(::close(fd), 0);
}

// Each test starts from the demo ROM and the folder export-all makes of it;
// the painted image is sprite 9 with pixel (11, 6) of frame 3 changed, and
// expected is the ROM that import makes of it.
class WatchCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(runSprite({"export-all", rom, art}).exitCode, 0);
        const std::string painted = dir.file("painted.png");
        std::filesystem::copy_file(punk, painted);
        changePixel(painted, 11, 3 * 16 + 6);
        paintedImage = readFile(painted);
        const std::string expectedRom = dir.file("expected.gbc");
        std::filesystem::copy_file(rom, expectedRom);
        const ToolRun imported = runSprite({"import", expectedRom, "9", painted});
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
        expected = readFile(expectedRom);
        ASSERT_NE(expected, before);
    }

    // The watch, once it has read the folder and printed its first round.
    std::unique_ptr<RunningProgram> startWatch(const std::string& firstLine = "Nothing changed.")
    {
        auto watch = std::make_unique<RunningProgram>(BRIMVALE_SPRITE, std::vector<std::string>{"watch", rom, art});
        EXPECT_EQ(watch->outputLine(), firstLine);
        return watch;
    }

    TempDir dir;
    const std::string rom = demoRom(dir);
    const Bytes before = readFile(rom);
    const std::string art = dir.file("art");
    const std::string punk = dir.file("art/09-punk.png");
    Bytes paintedImage;
    Bytes expected;
};

constexpr const char* kPunkFrame3 = "1 frame changed: 9-Punk frame 3.";

TEST_F(WatchCommand, ASaveByRenameOrInPlaceInStepsReachesTheRom)
{
    const std::vector<std::pair<const char*, void (*)(const std::string&, const Bytes&)>> saves = {
        {"by rename", saveByRename},
        {"in place, in three writes", saveInPlace},
    };
    for (const auto& [name, save] : saves) {
        SCOPED_TRACE(name);
        writeFile(rom, before);
        ASSERT_EQ(runSprite({"export-all", rom, art}).exitCode, 0);
        const auto watch = startWatch();

        save(punk, paintedImage);
        // The steps of a save in place settle into one round, read whole.
        EXPECT_EQ(watch->outputLine(), kPunkFrame3);
        EXPECT_EQ(readFile(rom), expected);

        watch->sendSignal(SIGTERM);
        EXPECT_EQ(watch->exitStatus(), 0);
        EXPECT_EQ(watch->errorLine(), std::nullopt);
        EXPECT_EQ(watch->outputLine(), std::nullopt);
    }
}

// The paint program's own files: export writes one as a save does, a new
// file renamed over the old one.
TEST_F(WatchCommand, AnAsepriteSaveReachesTheRom)
{
    const std::string paint = dir.file("paint");
    ASSERT_EQ(runSprite({"export-all", rom, paint, "--format", "aseprite"}).exitCode, 0);
    RunningProgram watch(BRIMVALE_SPRITE, {"watch", rom, paint});
    ASSERT_EQ(watch.outputLine(), "Nothing changed.");

    const ToolRun saved = runSprite({"export", dir.file("expected.gbc"), "9", paint + "/09-punk.aseprite"});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_EQ(watch.outputLine(), kPunkFrame3);
    EXPECT_EQ(readFile(rom), expected);
}

// Each refusal names the file and the place, leaves the ROM as it was, and
// the watch goes on to take the next good save.
TEST_F(WatchCommand, ARefusedSaveLeavesTheRomAndTheNextGoodSaveLands)
{
    struct BadSave {
        const char* name;
        std::function<void()> save;
        std::string told;
    };
    const std::vector<BadSave> badSaves = {
        {"an image cut short",
         [&] { saveByRename(punk, Bytes(paintedImage.begin(), paintedImage.begin() + paintedImage.size() / 2)); },
         "\"" + punk + "\" is not a readable PNG image: it holds an image data chunk of"},
        {"an image of a colour outside the four",
         [&] {
             IndexGrid grid = readIndices(punk);
             std::vector<Argb> colours = displayColours();
             colours[2] = argb(0xFF, 0x12, 0x34, 0x56);
             savePng(colourImage(grid, colours), dir.file("art/09-punk.png.saving"));
             saveByRename(punk, readFile(dir.file("art/09-punk.png.saving")));
         },
         "\"" + punk + "\": pixel ("},
        {"a manifest with a line of no catalogue entry",
         [&] { appendLine(dir.file("art/manifest.txt"), "99\t0x000000\tNone\tnone.png"); },
         "\"" + dir.file("art/manifest.txt") + "\" line 70: the index \"99\" is not a catalogue index"},
    };
    for (const BadSave& bad : badSaves) {
        SCOPED_TRACE(bad.name);
        writeFile(rom, before);
        std::filesystem::remove_all(art);
        ASSERT_EQ(runSprite({"export-all", rom, art}).exitCode, 0);
        const auto watch = startWatch();
        const std::filesystem::file_time_type stamp = modified(rom);

        bad.save();
        const std::optional<std::string> told = watch->errorLine();
        ASSERT_TRUE(told.has_value());
        EXPECT_EQ(told->rfind("brimvale-sprite: " + bad.told, 0), 0u) << *told;
        EXPECT_NE(told->find(" Nothing was written to \"" + rom + "\". Still watching \"" + art + "\"."),
                  std::string::npos)
            << *told;
        EXPECT_EQ(readFile(rom), before);
        EXPECT_TRUE(modified(rom) == stamp) << "the ROM was written to";

        // The manifest put right and the painted image saved: the next round
        // takes both.
        ASSERT_EQ(runSprite({"export-all", rom, dir.file("fresh")}).exitCode, 0);
        saveByRename(dir.file("art/manifest.txt"), readFile(dir.file("fresh/manifest.txt")));
        saveByRename(punk, paintedImage);
        EXPECT_EQ(watch->outputLine(), kPunkFrame3);
        EXPECT_EQ(readFile(rom), expected);
        std::filesystem::remove_all(dir.file("fresh"));
    }
}

// After the first round, a ROM that cannot be read is told as a refused
// save is, and the round after it is put back writes it.
TEST_F(WatchCommand, ARomMissingForARoundIsToldAndWatchingGoesOn)
{
    const auto watch = startWatch();
    std::filesystem::rename(rom, dir.file("away.gbc"));
    saveByRename(punk, paintedImage);
    const std::optional<std::string> told = watch->errorLine();
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(told->rfind("brimvale-sprite: \"" + rom + "\"", 0), 0u) << *told;
    EXPECT_NE(told->find("Nothing was written. Still watching \"" + art + "\"."), std::string::npos) << *told;

    std::filesystem::rename(dir.file("away.gbc"), rom);
    saveByRename(punk, paintedImage);
    EXPECT_EQ(watch->outputLine(), kPunkFrame3);
    EXPECT_EQ(readFile(rom), expected);
}

TEST_F(WatchCommand, SigintOrSigtermEndsItWithStatusZero)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const auto watch = startWatch();
        watch->sendSignal(signal);
        EXPECT_EQ(watch->exitStatus(), 0);
        EXPECT_EQ(watch->errorLine(), std::nullopt);
        EXPECT_EQ(readFile(rom), before);
    }
}

TEST_F(WatchCommand, TheFolderRemovedOrMovedAwayEndsItWithStatusOne)
{
    const std::vector<std::pair<const char*, std::function<void()>>> goings = {
        {"removed", [&] { std::filesystem::remove_all(art); }},
        {"moved away", [&] { std::filesystem::rename(art, dir.file("art-moved")); }},
    };
    for (const auto& [name, go] : goings) {
        SCOPED_TRACE(name);
        ASSERT_EQ(runSprite({"export-all", rom, art}).exitCode, 0);
        const auto watch = startWatch();
        go();
        EXPECT_EQ(watch->exitStatus(), 1);
        EXPECT_EQ(watch->errorLine(), "brimvale-sprite: \"" + art + "\" was removed or moved away. Watching ended; \"" +
                                          rom + "\" was left as it was.");
        EXPECT_EQ(readFile(rom), before);
    }
}

// Killed at a moment drawn at random around a save (before the settle time
// is over, while the round reads, while it writes), or asked to stop there,
// the ROM is the old one or the new one, never a mix; a stop request still
// ends with status 0.
TEST_F(WatchCommand, AKillAtAnyMomentLeavesTheRomWhollyOldOrWhollyNew)
{
    const Bytes original = readFile(punk);
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Any moment up to well after the round, or one close around the end of
    // the settle time (100 ms), when the round reads and writes.
    std::uniform_int_distribution<int> anyMoment(0, 160);
    std::uniform_int_distribution<int> roundMoment(95, 125);
    for (int round = 0; round < 8; ++round) {
        const bool toPainted = round % 2 == 0;
        // A watch started after a kill first takes what the folder holds.
        auto watch = std::make_unique<RunningProgram>(BRIMVALE_SPRITE, std::vector<std::string>{"watch", rom, art});
        ASSERT_TRUE(watch->outputLine().has_value());
        const Bytes start = readFile(rom);
        ASSERT_EQ(start, toPainted ? before : expected) << "round " << round << " began from a mixed ROM";

        saveByRename(punk, toPainted ? paintedImage : original);
        const int wait = round % 2 == 0 ? anyMoment(random) : roundMoment(random);
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        const int signal = round % 4 == 3 ? SIGTERM : SIGKILL;
        watch->sendSignal(signal);
        EXPECT_EQ(watch->exitStatus(), signal == SIGKILL ? 128 + SIGKILL : 0);
        const Bytes after = readFile(rom);
        EXPECT_TRUE(after == before || after == expected) << "round " << round << " left a mixed ROM";
    }
}

TEST_F(WatchCommand, TheSameImageSavedWritesNothingAndOtherFilesStartNoRound)
{
    const auto watch = startWatch();
    const std::filesystem::file_time_type stamp = modified(rom);

    saveByRename(punk, readFile(punk));
    EXPECT_EQ(watch->outputLine(), "Nothing changed.");
    EXPECT_TRUE(modified(rom) == stamp) << "the ROM was written to";

    // Files the manifest does not name are written; then, well after the
    // settle time, the painted image: the next line is its round.
    writeFile(dir.file("art/notes.txt"), {1, 2, 3});
    saveByRename(dir.file("art/99-unlisted.png"), paintedImage);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    saveByRename(punk, paintedImage);
    EXPECT_EQ(watch->outputLine(), kPunkFrame3);
    EXPECT_EQ(readFile(rom), expected);
}

TEST_F(WatchCommand, TheImagesWatchedAreThoseTheManifestNamesNow)
{
    const auto watch = startWatch();
    // Sprite 9's image under another name, which the manifest now gives.
    std::filesystem::copy_file(punk, dir.file("art/punk.png"));
    std::string manifest;
    for (const std::uint8_t byte : readFile(dir.file("art/manifest.txt"))) manifest += static_cast<char>(byte);
    const std::string line = "9\t0x0C0E40\t9-Punk\t09-punk.png\n";
    ASSERT_NE(manifest.find(line), std::string::npos) << manifest;
    manifest.replace(manifest.find(line), line.size(), "9\t0x0C0E40\t9-Punk\tpunk.png\n");
    saveByRename(dir.file("art/manifest.txt"), Bytes(manifest.begin(), manifest.end()));
    EXPECT_EQ(watch->outputLine(), "Nothing changed.");

    saveByRename(dir.file("art/punk.png"), paintedImage);
    EXPECT_EQ(watch->outputLine(), kPunkFrame3);
    EXPECT_EQ(readFile(rom), expected);
}

// Between rounds the watch holds no lock: a run that writes the ROM does
// not wait for it (it would wait 30 s, then fail), nor does export-all into
// the folder.
TEST_F(WatchCommand, BetweenRoundsTheRomAndTheFolderAreNotLocked)
{
    const auto watch = startWatch();
    const ToolRun imported = runSprite({"import", rom, "0", punk});
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    const ToolRun exported = runSprite({"export-all", rom, art});
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    watch->sendSignal(SIGTERM);
    EXPECT_EQ(watch->exitStatus(), 0);
}

TEST_F(WatchCommand, WhatCannotBeWatchedOrWrittenAtTheStartEndsItWithStatusOne)
{
    writeFile(dir.file("a-file"), {1});
    const std::vector<std::pair<std::vector<std::string>, std::string>> starts = {
        {{"watch", rom, dir.file("missing")}, "\"" + dir.file("missing") + "\" does not exist."},
        {{"watch", rom, dir.file("a-file")}, "\"" + dir.file("a-file") + "\" is not a folder."},
        {{"watch", dir.file("missing.gbc"), art}, "\"" + dir.file("missing.gbc") + "\""},
        {{"watch", rom, art, "--palette", dir.file("missing.gpl")}, "\"" + dir.file("missing.gpl") + "\""},
    };
    for (const auto& [arguments, told] : starts) {
        SCOPED_TRACE(arguments[2]);
        const ToolRun run = runSprite(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("brimvale-sprite: " + told, 0), 0u) << run.err;
        EXPECT_NE(run.err.find("Nothing was written"), std::string::npos) << run.err;
        EXPECT_EQ(readFile(rom), before);
    }
}

// The first round has a frame to write and the ROM's folder takes no new
// file: the watch ends at once, as import-all would, the ROM as it was.
TEST_F(WatchCommand, ARomThatCannotBeWrittenInTheFirstRoundEndsItWithStatusOne)
{
    const std::string folder = dir.file("roms");
    std::filesystem::create_directory(folder);
    const std::string held = folder + "/demo.gbc";
    std::filesystem::copy_file(rom, held);
    saveByRename(punk, paintedImage);
    if (!testsupport::setImmutable(folder, true)) {
        GTEST_SKIP() << "the immutable attribute cannot be set here";
    }
    struct Release {
        std::string path;
        ~Release() { testsupport::setImmutable(path, false); }
    } release{folder};
    if (std::ofstream(folder + "/probe")) {
        GTEST_SKIP() << "the immutable attribute does not keep new files out here";
    }

    RunningProgram watch(BRIMVALE_SPRITE, {"watch", held, art});
    EXPECT_EQ(watch.exitStatus(), 1);
    const std::optional<std::string> told = watch.errorLine();
    ASSERT_TRUE(told.has_value());
    EXPECT_NE(told->find("\"" + held + "\""), std::string::npos) << *told;
    EXPECT_EQ(watch.outputLine(), std::nullopt);
    EXPECT_EQ(readFile(held), before);
}

}  // namespace
}  // namespace clitest
