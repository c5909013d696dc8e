/*
 * Runs the diff command on pairs of ROMs and checks its listing, its JSON, its exit codes and the
 * patches it writes. The pairs come from a demo ROM or pattern bytes that are edited, cut or
 * lengthened in memory and then written to a temporary directory. Exit code 0 stands for equal
 * files, 1 for different ones and 2 for trouble, so a test that has a patch made expects 1. The
 * patch tests close the loop by running apply on the result and comparing it with the second ROM.
 */
#include "cli/HelpText.h"
#include "tests/cli/commands/DemoRom.h"
#include "tests/cli/commands/PatchFixtures.h"
#include "tests/cli/JsonCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace clitest {
namespace {

TEST(DiffCommand, EqualFilesPrintNothingAndExitZero)
{
    TempDir dir;
    const std::string rom = demoRom(dir, "a.gbc");
    // The same path is given twice, which is allowed as long as both are only read.
    const ToolRun same = runSprite({"diff", rom, rom});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(same.out, "");
    const ToolRun json = runSprite({"diff", "--json", rom, rom});
    EXPECT_EQ(json.exitCode, 0);
    // An empty string from jsonProblem means that the output parsed as JSON.
    EXPECT_EQ(jsonProblem(dir, json.out), "");
    EXPECT_NE(json.out.find("\"equal\": true"), std::string::npos) << json.out;
}

TEST(DiffCommand, AnEditedCopyShowsItsFramesAndOtherBytes)
{
    TempDir dir;
    const std::string first = demoRom(dir, "a.gbc");
    Bytes edited = readFile(first);
    // A tile row is two bytes, low plane then high plane, and a tile is 16 bytes. Bits 7 and 0
    // give two pixels here, and byte 17 is the high plane of row 0 in the second tile, which makes
    // 3 changed pixels in the frame.
    edited[frameByte(3, 2, 0)] ^= 0x81;   // pixels 0 and 7 of row 0, low plane
    edited[frameByte(3, 2, 17)] ^= 0x01;  // one pixel of the next tile, high plane
    edited[frameByte(60, 5, 63)] ^= 0xFF;  // eight pixels
    // This byte and the next one edited lie in no catalogue frame, so they are counted in the
    // summary line and not listed.
    edited[0x200] ^= 0x01;
    edited[0x14E] ^= 0x10;
    // The quotes in the name make the JSON output escape them, which is checked further down.
    const std::string second = dir.file("b \"edited\".gbc");
    writeFile(second, edited);

    const ToolRun run = runSprite({"diff", first, second});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out, "3\t3-Prof. Brenlow\tframe 2\t3 pixels changed\n"
                       "60\t60-Balloon Zibb\tframe 5\t8 pixels changed\n"
                       "2 frames of 2 sprites differ; 2 bytes outside the catalogue differ.\n");

    // The option stands after the file names here and before them in the test of equal files; both
    // orders must work.
    const ToolRun json = runSprite({"diff", first, second, "--json"});
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_EQ(jsonProblem(dir, json.out), "");
    EXPECT_NE(json.out.find("{\"index\": 60, \"label\": \"60-Balloon Zibb\", \"frame\": 5, \"pixels\": 8}"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("b \\\"edited\\\".gbc"), std::string::npos) << json.out;

    edited.resize(900000);
    writeFile(second, edited);
    const ToolRun shorter = runSprite({"diff", first, second});
    EXPECT_EQ(shorter.exitCode, 1);
    EXPECT_NE(shorter.out.find("\"" + first + "\" has 1048576 bytes, \"" + second + "\" has 900000.\n"),
              std::string::npos)
        << shorter.out;
}

// A copy cut short inside the catalogue: the frames it cuts off count as
// bytes outside the catalogue, each byte only the longer file has.
TEST(DiffCommand, FramesCutOffByAShorterCopyCountOutsideTheCatalogue)
{
    TempDir dir;
    const std::string rom = demoRom(dir, "a.gbc");
    const Bytes whole = readFile(rom);
    constexpr std::size_t kCut = 800010;
    const std::string cut = dir.file("cut.gbc");
    writeFile(cut, Bytes(whole.begin(), whole.begin() + kCut));
    std::int64_t cutOff = 0;
    // The local string called rom does not hide the namespace, because a name before :: is looked
    // up among namespaces and types, not variables.
    for (const rom::CatalogueEntry& entry : rom::catalogue()) {
        for (int frame = 0; frame < 6; ++frame) {
            const auto offset = static_cast<std::size_t>(rom::frameOffset(entry.baseOffset, frame));
            if (offset + 64 > kCut) {
                // Counts the part of the frame past the cut. A frame at 800000 would end at 800064
                // and add 800064 - 800010 = 54 bytes; one that starts after the cut adds all 64.
                cutOff += static_cast<std::int64_t>(offset + 64 - std::max(offset, kCut));
            }
        }
    }
    // Guards the test itself: if the cut fell behind the catalogue, the expected count would be 0
    // and the check below would show little.
    ASSERT_GT(cutOff, 64);
    // Both orders are tried, as the count must not depend on which of the two files is the
    // shorter.
    for (const auto& [a, b] : {std::pair{rom, cut}, std::pair{cut, rom}}) {
        const ToolRun run = runSprite({"diff", a, b});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.out.find("0 frames of 0 sprites differ; " + std::to_string(cutOff) +
                               " bytes outside the catalogue differ.\n"),
                  std::string::npos)
            << run.out;
    }
}

TEST(DiffCommand, TroubleIsExitTwoAsCmpHasIt)
{
    TempDir dir;
    const std::string rom = demoRom(dir, "a.gbc");
    const ToolRun missing = runSprite({"diff", rom, dir.file("gone.gbc")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("gone.gbc\" does not exist."), std::string::npos) << missing.err;
    // A missing second file name is wrong usage and shares exit code 2 with a file that cannot be
    // found.
    EXPECT_EQ(runSprite({"diff", rom}).exitCode, 2);
    const ToolRun help = runSprite({"diff", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("0 when the files are equal, 1 when\nthey differ, 2 for wrong usage"), std::string::npos)
        << help.out;

    // A patch over a ROM would lose the ROM.
    const Bytes before = readFile(rom);
    // The two inputs are equal, which would otherwise exit with 0, so the check of the patch path
    // has to act whatever the comparison finds.
    const ToolRun overRom = runSprite({"diff", rom, rom, "--ips", rom});
    EXPECT_EQ(overRom.exitCode, 2);
    EXPECT_NE(overRom.err.find("is one of the ROMs"), std::string::npos) << overRom.err;
    EXPECT_EQ(readFile(rom), before);
}

TEST(DiffCommand, APatchMadeAndAppliedGivesTheSecondRomByteForByte)
{
    TempDir dir;
    const std::string first = demoRom(dir, "a.gbc");
    const Bytes original = readFile(first);
    // Three kinds of target: scattered edits at equal length, a ROM cut to 500000 bytes, and one
    // grown by 100000 bytes of a single value.
    std::vector<Bytes> seconds;
    Bytes edited = original;
    for (std::size_t at = 0; at < edited.size(); at += 4099) {
        // The amount added is between 1 and 7, so no touched byte keeps its value, even where the
        // sum wraps past 255.
        edited[at] = static_cast<std::uint8_t>(edited[at] + 1 + at % 7);
    }
    seconds.push_back(edited);
    seconds.push_back(Bytes(original.begin(), original.begin() + 500000));
    Bytes grown = original;
    grown.resize(original.size() + 100000, 0xFF);
    seconds.push_back(grown);

    for (const Bytes& target : seconds) {
        const std::string second = dir.file("b.gbc");
        writeFile(second, target);
        const std::string patch = dir.file("hack.ips");
        const ToolRun made = runSprite({"diff", first, second, "--ips", patch});
        ASSERT_EQ(made.exitCode, 1) << made.err;
        const std::string out = dir.file("out.gbc");
        const ToolRun applied = runSprite({"apply", first, patch, out});
        ASSERT_EQ(applied.exitCode, 0) << applied.err;
        // The size matters most for the cut ROM: the patch has to carry the shorter length, or the
        // tail of the first ROM would remain.
        EXPECT_NE(applied.out.find("\"" + out + "\" holds " + std::to_string(target.size()) + " bytes.\n"),
                  std::string::npos)
            << applied.out;
        EXPECT_TRUE(readFile(out) == target) << target.size();
        EXPECT_EQ(readFile(first), original);
    }
}

// diff --bps writes a BPS patch of the whole difference that apply turns back
// into ROM_B byte for byte, on ROMs of several sizes, a target larger and
// smaller than the source, and edits that move bytes; copies keep a moved
// sprite or a cut to a few bytes. The header and the three CRC-32s are
// checked against zlib's.
TEST(DiffCommand, ABpsPatchMadeAndAppliedGivesTheSecondRomByteForByte)
{
    TempDir dir;
    const Bytes demo = readFile(demoRom(dir, "demo.gbc"));
    // Random bytes over one whole sprite (6 frames of 64) are not found in the source, so the
    // patch has to hold all 384 of them.
    const auto repainted = [&demo]() {
        Bytes bytes = demo;
        const Bytes paint = randomBytes(384, 1);
        std::copy(paint.begin(), paint.end(), bytes.begin() + static_cast<std::ptrdiff_t>(frameByte(7, 0, 0)));
        return bytes;
    };
    const auto moved = [&demo]() {
        Bytes bytes = demo;
        const auto from = static_cast<std::ptrdiff_t>(frameByte(5, 0, 0));
        // Copies from the untouched demo ROM, so the new bytes of sprite 9 all exist in the source
        // and a copy action can stand in for them.
        std::copy(demo.begin() + from, demo.begin() + from + 384,
                  bytes.begin() + static_cast<std::ptrdiff_t>(frameByte(9, 0, 0)));
        return bytes;
    };
    const auto grown = [&demo]() {
        Bytes bytes = demo;
        for (std::size_t at = 0; at < 60; ++at) {
            // Each edit has its own seed, 10 to 69, so no edit can be copied from another or from
            // the tail, which uses seed 2. The last one starts at 59 * 17000 + 300 = 1003300,
            // still inside the ROM.
            const Bytes edit = randomBytes(40, static_cast<unsigned>(10 + at));
            std::copy(edit.begin(), edit.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at * 17000 + 300));
        }
        const Bytes tail = randomBytes(70000, 2);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    const Bytes small = patternBytes(0x8000, 3);
    Bytes doubled = small;
    doubled.insert(doubled.end(), small.begin(), small.end());
    Bytes large = patternBytes(2 * 1024 * 1024, 4);
    Bytes largeEdited = large;
    // Moves the 4000 bytes from 1000 to 4999 behind the rest of the range, to 896000, and slides
    // what lay between back by 4000. The length stays the same, but nearly 900000 bytes change
    // place.
    std::rotate(largeEdited.begin() + 1000, largeEdited.begin() + 5000, largeEdited.begin() + 900000);

    struct Case {
        std::string what;
        Bytes source;
        Bytes target;
        std::size_t mostPatchBytes;  // what copies must keep it under
    };
    // The limits follow from what cannot be copied. The sixty edits hold 60 * 40 = 2400 new bytes
    // and the tail 70000, so 75000 leaves 2600 for everything else; cases with no new bytes get 64
    // or 128.
    const std::vector<Case> cases = {
        {"one sprite repainted", demo, repainted(), 500},
        {"sprite 5 copied over sprite 9", demo, moved(), 64},
        {"sixty edits and 70,000 bytes appended", demo, grown(), 75000},
        {"the last 100,000 bytes cut off", demo, Bytes(demo.begin(), demo.end() - 100000), 64},
        {"a 32 KiB ROM doubled", small, doubled, 64},
        {"a 2 MiB ROM with a block moved", large, largeEdited, 128},
        {"an empty target", small, {}, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string first = dir.file("a.gbc");
        const std::string second = dir.file("b.gbc");
        writeFile(first, c.source);
        writeFile(second, c.target);
        const std::string patch = dir.file("hack.bps");
        const ToolRun made = runSprite({"diff", first, second, "--bps", patch});
        ASSERT_EQ(made.exitCode, 1) << made.err;
        const Bytes bytes = readFile(patch);
        // Without this, a patch shorter than 12 bytes would make the unsigned subtraction for the
        // footer wrap around, and the reads below would run out of range.
        ASSERT_GE(bytes.size(), 19u);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 4, "BPS1"));
        EXPECT_LE(bytes.size(), c.mostPatchBytes);
        const std::size_t footer = bytes.size() - 12;
        EXPECT_EQ(le32(bytes, footer), zlibCrc(c.source));
        EXPECT_EQ(le32(bytes, footer + 4), zlibCrc(c.target));
        // The last CRC-32 covers the whole patch except its own four bytes, hence the length
        // footer + 8.
        EXPECT_EQ(le32(bytes, footer + 8), zlibCrc(bytes, footer + 8));

        const std::string out = dir.file("out.gbc");
        const ToolRun applied = runSprite({"apply", first, patch, out});
        ASSERT_EQ(applied.exitCode, 0) << applied.err;
        EXPECT_TRUE(readFile(out) == c.target);
        EXPECT_TRUE(readFile(first) == c.source);
        EXPECT_TRUE(readFile(second) == c.target);
    }
}

// --bps stands where --ips does: in the JSON, with the same guards against
// standard output and either ROM, and never together with --ips.
TEST(DiffCommand, TheBpsPatchIsNamedInJsonAndGuardedAsTheIpsPatchIs)
{
    TempDir dir;
    const std::string first = demoRom(dir, "a.gbc");
    Bytes changed = readFile(first);
    changed[0x4000] ^= 0x77;
    const std::string second = dir.file("b.gbc");
    writeFile(second, changed);
    const Bytes original = readFile(first);

    const std::string patch = dir.file("p \"1\".bps");
    const ToolRun json = runSprite({"diff", first, second, "--json", "--bps", patch});
    EXPECT_EQ(json.exitCode, 1) << json.err;
    EXPECT_EQ(jsonProblem(dir, json.out), "");
    // The closing brace is part of the text looked for, so these two members must come last in the
    // object.
    EXPECT_NE(json.out.find("\"patch\": \"" + dir.file("p \\\"1\\\".bps") + "\",\n  \"patchFormat\": \"BPS\"\n}"),
              std::string::npos)
        << json.out;
    const ToolRun ips = runSprite({"diff", first, second, "--json", "--ips", dir.file("p.ips")});
    EXPECT_NE(ips.out.find("\"patchFormat\": \"IPS\""), std::string::npos) << ips.out;

    const std::string unwritten = dir.file("q.bps");
    // The last two cases name an acceptable path for --bps, so they also show that a failure
    // elsewhere on the command line keeps the patch from being written. Taking the option names
    // from cli::patchOptionNames keeps the expected message in step with the help text.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"diff", first, second, "--bps", "-"}, "--bps \"-\" would mix the patch into the listing"},
        {{"diff", first, second, "--bps", first}, "is one of the ROMs"},
        {{"diff", first, second, "--bps", second}, "is one of the ROMs"},
        {{"diff", first, second, "--bps", unwritten, "--ips", dir.file("q.ips")},
         cli::patchOptionNames("and") + " each name the one patch to write; give one of them. Nothing was written."},
        {{"diff", first, dir.file("gone.gbc"), "--bps", unwritten}, "No patch was written."},
    };
    for (const auto& [arguments, message] : refused) {
        const ToolRun run = runSprite(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.back();
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_FALSE(fileExists(unwritten));
    EXPECT_FALSE(fileExists(dir.file("q.ips")));
    // A "-" made here is removed once reported, so that it fails this test only.
    const bool madeDash = fileExists("-");
    EXPECT_FALSE(madeDash) << "a file named \"-\" was made";
    if (madeDash) {
        std::filesystem::remove("-");
    }
    // Both ROMs were named as patch outputs above, so their bytes are compared once all the
    // refusals have run.
    EXPECT_TRUE(readFile(first) == original);
    EXPECT_TRUE(readFile(second) == changed);
}

}  // namespace
}  // namespace clitest
