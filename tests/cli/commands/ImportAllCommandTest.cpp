/*
 * Exports a demo ROM to a folder of images with a manifest, edits the folder, runs import-all and
 * compares the ROM byte for byte with what it should have become. The fixture holds the shared
 * state: the ROM's path, its bytes before the test and the exported folder. A refusal is checked
 * by its message and by a ROM equal to those bytes. Many of these tests first change a pixel in a
 * good image, so that there is something to write and an unchanged ROM proves the refusal. The
 * last ones look at the system calls of the write and make them fail through strace.
 */
#include "tests/cli/commands/DemoRom.h"
#include "tests/cli/commands/SpriteFolderFixtures.h"

#include "core/SpriteFrame.h"
#include "rom/Catalogue.h"
#include "rom/FrameMath.h"
#include "tests/support/NodeFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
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

// Each test starts from the demo ROM and the folder that export-all makes of
// it, in the default colours.
class ImportAllCommand : public ::testing::Test {
protected:
    // The export runs here and not in a member's initializer because ASSERT can end SetUp early,
    // and a fatal failure here keeps the test body from running on an incomplete folder.
    void SetUp() override
    {
        ASSERT_EQ(runSprite({"export-all", rom, art}).exitCode, 0);
    }

    // The order of these members matters, as they are initialized from top to bottom: the ROM is
    // made in dir, before is read from the ROM, and art is a path in dir.
    TempDir dir;
    const std::string rom = demoRom(dir);
    const Bytes before = readFile(rom);
    const std::string art = dir.file("art");
};

TEST_F(ImportAllCommand, AnUntouchedFolderWritesNothing)
{
    // An hour back, so that a write now shows where file times are kept in
    // whole seconds too.
    std::filesystem::last_write_time(rom, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    // The stamp is read back instead of keeping the time that was set, as a file system may store
    // it more coarsely.
    const std::filesystem::file_time_type stamp = modified(rom);

    const ToolRun run = runSprite({"import-all", rom, art});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "0 frames changed in 0 sprites of 68.\n");
    EXPECT_EQ(readFile(rom), before);
    EXPECT_TRUE(modified(rom) == stamp) << "the ROM was written to";
}

TEST_F(ImportAllCommand, OnePixelChangedChangesExactlyItsBits)
{
    // Frame 3 of sprite 9, pixel (11, 6) of that frame.
    const int index = changePixel(dir.file("art/09-punk.png"), 11, 3 * 16 + 6);

    const ToolRun run = runSprite({"import-all", rom, art, "--fix-checksum"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("1 frame changed in 1 sprite of 68.\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Header checksum 0x"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" is now 0x"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" written).\n"), std::string::npos) << run.out;

    // The expected ROM is built without the command: the frame's bytes are decoded, the one pixel
    // is set, and the result goes back to the same offset.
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
        // The header checksum at 0x14D is not skipped. A sprite's pixels are no part of its sum,
        // so it has to stay as it was even with --fix-checksum.
        if (at == 0x14E || at == 0x14F) {
            continue;  // the global checksum, asked for
        }
        ASSERT_EQ(after[at], expected[at]) << "byte " << at;
        changedBits += std::popcount(static_cast<unsigned>(after[at] ^ before[at]));
    }
    // A pixel is a two-bit index, and the bits that differ in the file are those that differ in
    // the index: a change from 1 to 2 flips two bits, one from 0 to 1 flips one.
    EXPECT_EQ(changedBits, std::popcount(static_cast<unsigned>(oldIndex ^ index)));
    const int checksumBytes = (after[0x14D] != before[0x14D]) + (after[0x14E] != before[0x14E]) +
                              (after[0x14F] != before[0x14F]);
    ASSERT_GT(checksumBytes, 0);
    // The count in the message is of checksum bytes that really changed, not of those looked at,
    // and a count of one takes the singular.
    EXPECT_NE(run.out.find("(" + std::to_string(checksumBytes) + (checksumBytes == 1 ? " byte" : " bytes") +
                           " written).\n"),
              std::string::npos)
        << run.out;
    // The line about the global checksum must be there first; the search for "wrong" below would
    // also find nothing in an empty output.
    EXPECT_NE(runSprite({"info", rom}).out.find("Global checksum  stored"), std::string::npos);
    EXPECT_EQ(runSprite({"info", rom}).out.find("wrong"), std::string::npos) << "both checksums are right";
}

TEST_F(ImportAllCommand, OneBadImageOrABadManifestWritesNothing)
{
    // This good change is pending through the whole test. It gives the refused runs something they
    // could have written, and it is the one frame that the last run counts.
    changePixel(art + "/01-hero-bicycle.png", 0, 0);

    // A colour that is neither a display colour nor a grey, in one image.
    IndexGrid grid = readIndices(art + "/30-girl.png");
    std::vector<Argb> colours = displayColours();
    colours[2] = argb(0x12, 0x34, 0x56);
    // Pixel (0, 0) is given index 2, whose colour was just replaced, so the first pixel in reading
    // order is the foreign one and the message can be foretold.
    grid.indices[0] = 2;
    savePng(colourImage(grid, colours), art + "/30-girl.png");
    const ToolRun bad = runSprite({"import-all", rom, art, "--fix-checksum"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("30-girl.png\": pixel (0, 0) is #123456"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("Nothing was written to \"" + rom + "\"."), std::string::npos) << bad.err;
    EXPECT_EQ(readFile(rom), before);

    // Sprite 30 is exported again over the spoilt image, so that the refusals from here on come
    // from the manifest alone.
    ASSERT_EQ(runSprite({"export", rom, "30", art + "/30-girl.png"}).exitCode, 0);
    const std::string manifest = art + "/manifest.txt";
    const Bytes goodManifest = readFile(manifest);
    const std::vector<std::pair<std::string, std::string>> badLines = {
        {"3\t0x0C0780\t3-Somebody\t03-prof-brenlow.png", "line 70: entry 3 is 0x0C0540 \"3-Prof. Brenlow\" in the catalogue, not 0x0C0780 \"3-Somebody\"."},
        {"0\t0x0C0000\t0-Hero Walking\t00-hero-walking.png", "line 70: entry 0 stands on an earlier line already."},
        {"68\t0x0C7800\t68-Nobody\tx.png", "line 70: the index \"68\" is not a catalogue index from 0 to 67."},
        {"2\t0x0C03C0\t2-Rival\t../02-rival.png", "line 70: \"../02-rival.png\" is not the name of a file"},
        {"2 0x0C03C0 2-Rival", "line 70: it has 1 fields; a line needs 4"},
        {"2\t0x0C03C0\t2-Rival", "line 70: it has 3 fields; a line needs 4"},
        {"2\t0x0C03C0\t2-Rival\t02-rival.png\tmore", "line 70: it has 5 fields; a line needs 4"},
        {"3\t0x0C0541\t3-Prof. Brenlow\t03-prof-brenlow.png", "line 70: entry 3 is 0x0C0540 \"3-Prof. Brenlow\" in the catalogue, not 0x0C0541 \"3-Prof. Brenlow\"."},
        {"3\t0x0C0540\t3-Prof Brenlow\t03-prof-brenlow.png", "line 70: entry 3 is 0x0C0540 \"3-Prof. Brenlow\" in the catalogue, not 0x0C0540 \"3-Prof Brenlow\"."},
        {std::string("2\t0x0C03C0\t2-Rival\t30-girl.png\0.x", 33), "line 70: \"30-girl.png"},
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
    // Six frames of 64 bytes make 0x180, which puts entry 1 at 0x0C0000 + 0x180 = 0x0C0180.
    // Address and name must both agree with the catalogue.
    appendLine(manifest, "1\t0x0C0180\t1-Hero Bicycle\t01-hero-bicycle.png");
    const ToolRun one = runSprite({"import-all", rom, art});
    ASSERT_EQ(one.exitCode, 0) << one.err;
    // The total counts the manifest's entries, not the catalogue's, hence "of 1" and not "of 68".
    EXPECT_EQ(one.out, "1 frame changed in 1 sprite of 1.\n");
}

// Each refused image has a line of its own; more than one are counted on
// the last line, which says that nothing was written.
TEST_F(ImportAllCommand, EachRefusedImageHasALineOfItsOwnAndTwoOrMoreAreCounted)
{
    // The names are used by position below: names[30] has to be the image of sprite 30. That holds
    // while the names are sorted, as they begin with a two-digit index and manifest.txt comes
    // after the digits.
    const std::vector<std::string> names = folderNames(art);
    // Puts a colour of no rule at pixel (0, 0), so the refusal of a spoilt image is known down to
    // its coordinates.
    const auto spoil = [](const std::string& path) {
        IndexGrid grid = readIndices(path);
        std::vector<Argb> colours = displayColours();
        colours[2] = argb(0x12, 0x34, 0x56);
        grid.indices[0] = 2;
        savePng(colourImage(grid, colours), path);
    };
    // Splits at line ends without an empty piece after the last one: "a\nb\n" and "a\nb" both give
    // "a" and "b". In the second, find returns npos for "b", substr stops at the end of the text,
    // and at is set to the size to end the loop.
    const auto lines = [](const std::string& text) {
        std::vector<std::string> split;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\n', at);
            split.push_back(text.substr(at, end - at));
            at = end == std::string::npos ? text.size() : end + 1;
        }
        return split;
    };
    const std::string nothingWritten = "Nothing was written to \"" + rom + "\".";
    const auto refusalOf = [this, &names](std::size_t sprite) {
        return "\"" + art + "/" + names[sprite] + "\": pixel (0, 0) is #123456";
    };

    spoil(art + "/" + names[30]);
    const ToolRun one = runSprite({"import-all", rom, art});
    EXPECT_EQ(one.exitCode, 1);
    const std::vector<std::string> oneLines = lines(one.err);
    // A single refusal is told in one line that starts with the tool's name and ends by saying
    // that nothing was written. There is no line with a count.
    ASSERT_EQ(oneLines.size(), 1u) << one.err;
    // rfind with position 0 can match at the start of the text only, so a result of 0 means
    // "begins with".
    EXPECT_EQ(oneLines[0].rfind("brimvale-sprite: " + refusalOf(30), 0), 0u) << one.err;
    EXPECT_TRUE(oneLines[0].ends_with(" " + nothingWritten)) << one.err;

    // Sprite 30 is still spoilt from above, which makes two. The refusals come in catalogue order,
    // the tool's name stands before the first alone, and the words about nothing written move to
    // the counting line.
    spoil(art + "/" + names[45]);
    const ToolRun two = runSprite({"import-all", rom, art});
    EXPECT_EQ(two.exitCode, 1);
    const std::vector<std::string> twoLines = lines(two.err);
    ASSERT_EQ(twoLines.size(), 3u) << two.err;
    EXPECT_EQ(twoLines[0].rfind("brimvale-sprite: " + refusalOf(30), 0), 0u) << two.err;
    EXPECT_EQ(twoLines[1].rfind(refusalOf(45), 0), 0u) << two.err;
    EXPECT_EQ(twoLines[2], "2 images were refused. " + nothingWritten);
    EXPECT_EQ(readFile(rom), before);
}

// import-all opens no file of the folder that is not a regular file: a FIFO
// would block it, a link could lead anywhere.
TEST_F(ImportAllCommand, AFileOfTheFolderThatIsNotARegularFileIsRefusedWithoutBlocking)
{
    changePixel(art + "/01-hero-bicycle.png", 0, 0);
    // The link's target is a sound image of a sprite, so a refusal can come from its being a link
    // and not from what it holds.
    const std::string outside = dir.file("outside.png");
    ASSERT_EQ(runSprite({"export", rom, "7", outside}).exitCode, 0);
    struct Planted {
        std::string name;
        std::string kind;
        bool fifo;
    };
    for (const Planted& planted : {Planted{"manifest.txt", "a FIFO", true}, Planted{"30-girl.png", "a FIFO", true},
                                   Planted{"30-girl.png", "a link", false}}) {
        SCOPED_TRACE(planted.name + " " + planted.kind);
        const std::string at = art + "/" + planted.name;
        // The real file waits outside the art folder but in the same temporary folder, where a
        // rename can move it out and back.
        const std::string kept = dir.file("kept");
        ASSERT_EQ(std::rename(at.c_str(), kept.c_str()), 0);
        if (planted.fifo) {
            // makeFifo returns the reason when it could not make one. Opening a FIFO to read waits
            // for a writer, and there is none here, so a tool that opened it would hang in the run
            // below.
            if (const auto unmade = testsupport::makeFifo(at)) GTEST_SKIP() << *unmade;
        } else {
            std::filesystem::create_symlink(outside, at);
        }
        const ToolRun run = runSprite({"import-all", rom, art});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("\"" + at + "\" is " + planted.kind + ", not a regular file"), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("Nothing was written to \"" + rom + "\"."), std::string::npos) << run.err;
        EXPECT_EQ(readFile(rom), before);
        // The rename puts the real file over the planted one. It replaces the FIFO or the link
        // itself, not the link's target, so the next round starts with a whole folder again.
        ASSERT_EQ(std::rename(kept.c_str(), at.c_str()), 0);
    }
}

// A folder exported in a palette is read back in it: nothing changes, where
// the default colours would read every sprite inverted.
TEST_F(ImportAllCommand, TheManifestRemembersThePaletteOfTheExport)
{
    const std::string reversedGreys = "#000000,#555555,#AAAAAA,#FFFFFF";
    // This export goes over the one from SetUp, so both the images and the manifest are now in the
    // reversed greys.
    ASSERT_EQ(runSprite({"export-all", rom, art, "--palette", reversedGreys}).exitCode, 0);
    const Bytes manifest = readFile(art + "/manifest.txt");
    const std::string text(manifest.begin(), manifest.end());
    // The palette stands between the first line and entry 0, its four colours in index order and
    // parted by tabs.
    EXPECT_NE(text.find("\npalette\t#000000\t#555555\t#AAAAAA\t#FFFFFF\n0\t0x0C0000\t"), std::string::npos) << text;

    const ToolRun same = runSprite({"import-all", rom, art});
    ASSERT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(same.out, "0 frames changed in 0 sprites of 68.\n");
    EXPECT_EQ(readFile(rom), before);

    // --palette says otherwise: images that do not fit it are refused.
    const ToolRun other = runSprite({"import-all", rom, art, "--palette", "#FFFFFF,#FFC080,#FF0000,#000000"});
    EXPECT_EQ(other.exitCode, 1);
    EXPECT_NE(other.err.find("which is none of the palette's colours (#FFFFFF, #FFC080, #FF0000, #000000)"), std::string::npos) << other.err;
    EXPECT_EQ(readFile(rom), before);

    // The same palette given again reads as the recorded one.
    const ToolRun given = runSprite({"import-all", rom, art, "--palette", reversedGreys});
    ASSERT_EQ(given.exitCode, 0) << given.err;
    EXPECT_EQ(given.out, "0 frames changed in 0 sprites of 68.\n");

    // Lines that record no palette that can be read are refused with their place.
    struct BadLine {
        std::string line;
        std::string message;
        bool besideTheRecorded;  // else in its place
    };
    const std::vector<BadLine> badLines = {
        {"palette\t#000000\t#555555\t#AAAAAA", "line 2: the palette line has 4 fields; it needs 5", false},
        {"palette\t#000000\t#555555\t#AAAAAA\t#FFFFFF\t#123456", "line 2: the palette line has 6 fields", false},
        {"palette\t#000000\t#555555\t#AAAAAG\t#FFFFFF", "line 2: palette colour 2, \"#AAAAAG\", is not a colour",
         false},
        {"palette\t#000000\t#555555\t#000000\t#FFFFFF", "line 2: palette colours 0 and 2 are both #000000", false},
        {"palette\t#000000\t#555555\t#555555\t#FFFFFF", "line 2: palette colours 1 and 2 are both #555555", false},
        {"palette\t#000000\t#555555\t#AAAAAA\t#FFFFFF", "line 3: the palette stands on an earlier line already", true},
    };
    // The manifest is cut into its first line and the entries from "0\t" on, with the palette line
    // between them. The + 1 steps past the line end in both cases.
    const std::size_t firstLineEnd = text.find('\n') + 1;
    const std::string entries = text.substr(text.find("\n0\t") + 1);
    for (const BadLine& bad : badLines) {
        SCOPED_TRACE(bad.line);
        const std::string changed =
            text.substr(0, firstLineEnd) + bad.line + "\n" + (bad.besideTheRecorded ? text.substr(firstLineEnd) : entries);
        writeFile(art + "/manifest.txt", Bytes(changed.begin(), changed.end()));
        const ToolRun run = runSprite({"import-all", rom, art});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(bad.message), std::string::npos) << run.err;
        EXPECT_EQ(readFile(rom), before);
    }

    // An old manifest, without the palette line, reads in the default colours.
    const std::string old = text.substr(0, firstLineEnd) + entries;
    writeFile(art + "/manifest.txt", Bytes(old.begin(), old.end()));
    const ToolRun defaults = runSprite({"import-all", rom, art});
    EXPECT_EQ(defaults.exitCode, 0) << defaults.err;
    // These colours are all default greys too, so the run succeeds, but index 0 was exported as
    // #000000 and is now read as 3, and 1 as 2. No index stays the same under 3 - i, so the ROM is
    // rewritten; this run therefore comes last.
    EXPECT_EQ(defaults.out.find("0 frames"), std::string::npos) << "greys reversed read as the default greys";
}

// Frames 0 and 2 of one sprite edited, frame 1 not; one frame of another:
// each frame's bytes land on that frame, and both counts are true.
TEST_F(ImportAllCommand, FramesApartInOneSpriteEachLandOnTheirOwnFrame)
{
    const std::vector<std::string> names = folderNames(art);
    // In image rows these are frame 0 row 4, frame 2 row 11 (2 * 16 + 11 = 43) and, for sprite 20,
    // frame 5 row 1 (5 * 16 + 1 = 81).
    changePixel(art + "/" + names[12], 3, 0 * 16 + 4);
    changePixel(art + "/" + names[12], 9, 2 * 16 + 11);
    changePixel(art + "/" + names[20], 1, 5 * 16 + 1);
    // What the three frames should be, as export reads them back one by one.
    Bytes expected = before;
    for (const int sprite : {12, 20}) {
        const std::string& image = names[static_cast<std::size_t>(sprite)];
        const std::string single = dir.file("single.gbc");
        // The single import starts from the original ROM for either sprite, and then the 6 * 64 =
        // 384 bytes of that sprite alone are taken over into expected.
        writeFile(single, before);
        ASSERT_EQ(runSprite({"import", single, std::to_string(sprite), art + "/" + image}).exitCode, 0);
        const Bytes one = readFile(single);
        const std::int64_t base = rom::catalogue()[static_cast<std::size_t>(sprite)].baseOffset;
        std::copy(one.begin() + base, one.begin() + base + 6 * 64, expected.begin() + base);
    }

    const ToolRun run = runSprite({"import-all", rom, art});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "3 frames changed in 2 sprites of 68.\n");
    // The whole file is compared, so the checksums must also have stayed as they were, as
    // --fix-checksum was not given.
    EXPECT_EQ(readFile(rom), expected);
    // Frame 1 is compared with the original directly, since expected was itself made by the tool's
    // import command.
    const std::int64_t frame1 = rom::frameOffset(rom::catalogue()[12].baseOffset, 1);
    EXPECT_TRUE(std::equal(before.begin() + frame1, before.begin() + frame1 + 64, readFile(rom).begin() + frame1))
        << "frame 1 was not edited";
}

// The manifest as a text editor on another system may leave it: CRLF line
// ends are read as line ends.
TEST_F(ImportAllCommand, AManifestWithCrlfLineEndsReadsTheSame)
{
    // With one pixel changed, the count of 1 shows that the images were really found and read. A
    // '\r' left on a line would become part of its last field, the file name.
    changePixel(art + "/02-rival.png", 0, 0);
    const Bytes manifest = readFile(art + "/manifest.txt");
    Bytes crlf;
    for (const std::uint8_t byte : manifest) {
        if (byte == '\n') {
            crlf.push_back('\r');
        }
        crlf.push_back(byte);
    }
    writeFile(art + "/manifest.txt", crlf);
    const ToolRun run = runSprite({"import-all", rom, art});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "1 frame changed in 1 sprite of 68.\n");
}

// One durable write for the whole job, however many sprites changed: the new
// ROM flushed, renamed, its folder flushed; nothing at all when none did.
TEST_F(ImportAllCommand, FlushesOnceForAllTheSpritesAndNotAtAllWhenNoneChanged)
{
    // The folder is still untouched here, so this run is the one with nothing to write. An empty
    // optional means that the calls could not be traced.
    const std::optional<std::string> same = flushesAndRenames({"import-all", rom, art}, dir.file("same.txt"));
    if (!same) {
        GTEST_SKIP() << "strace is not installed or may not trace here";
    }
    EXPECT_EQ(*same, "");
    // Four sprites change, yet the calls below stay at one flush, one rename and one flush. A
    // write for every sprite would repeat the three letters.
    for (const char* image : {"/00-hero-walking.png", "/04-jorrin.png", "/40-boy.png", "/67-note-1.png"}) {
        changePixel(art + image, 5, 5);
    }
    EXPECT_EQ(flushesAndRenames({"import-all", rom, art}, dir.file("changed.txt")), "frf");
}

// Each step of the write fails in turn (strace injects the fault): the ROM
// is wholly old, no temporary file is left beside it, and the message says
// so; a folder that cannot be flushed after the rename leaves the new ROM.
TEST_F(ImportAllCommand, AWriteThatFailsLeavesTheRomWhollyOldOrWhollyNew)
{
    const std::string strace = BRIMVALE_STRACE;
    if (strace.empty() || runProgram(strace, {"-o", "/dev/null", "true"}).exitCode != 0) {
        GTEST_SKIP() << "strace is not installed or may not trace here";
    }
    changePixel(art + "/04-jorrin.png", 5, 5);
    changePixel(art + "/40-boy.png", 5, 90);
    const std::string ok = dir.file("ok.gbc");
    // An undisturbed run on a copy gives the new ROM to compare with. It has to differ from the
    // old one, or wholly old and wholly new could not be told apart.
    writeFile(ok, before);
    ASSERT_EQ(runSprite({"import-all", ok, art}).exitCode, 0);
    const Bytes after = readFile(ok);
    ASSERT_NE(after, before);

    struct Injection {
        std::string fault;
        std::string message;
        bool romIsNew;
    };
    // The faults follow the order of the write. The first fsync is that of the new file, before
    // the rename, and a failure there keeps the old ROM. The second is that of the folder, after
    // the rename: the new ROM already has its name, yet the tool still exits with 1.
    const std::vector<Injection> injections = {
        {"pwrite64:error=ENOSPC", "No space left on device. \"" + rom + "\" was left as it was.", false},
        {"fsync:error=EIO:when=1", "could not be flushed to the storage device (Input/output error). \"" + rom +
                                       "\" was left as it was.", false},
        {"rename:error=EXDEV", "the new file could not take its name", false},
        {"fsync:error=EIO:when=2", "was written, but its folder could not be flushed", true},
    };
    for (const Injection& injection : injections) {
        SCOPED_TRACE(injection.fault);
        // The old ROM is put back each round, so no round depends on what the one before it left.
        writeFile(rom, before);
        const ToolRun run = runProgram(strace, {"-f", "-o", "/dev/null", "-e", "inject=" + injection.fault,
                                                BRIMVALE_SPRITE, "import-all", rom, art});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(injection.message), std::string::npos) << run.err;
        EXPECT_EQ(readFile(rom), injection.romIsNew ? after : before);
        // The three are the ROM, the art folder and ok.gbc; a fourth name would be a leftover of
        // the write.
        EXPECT_EQ(testsupport::folderNames(dir.path()).size(), 3u) << "a temporary file was left";
    }
}

}  // namespace
}  // namespace clitest
