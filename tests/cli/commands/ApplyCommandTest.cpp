/*
 * Runs the apply command on IPS and BPS patches and checks its exit code, its messages and the
 * bytes left on disk. The tests start from a demo ROM or small pattern bytes, make a patch by
 * hand, with the encoder or with the diff command, and apply it to an output path. Where a refusal
 * is expected, they also check that an output already there keeps its content or that none
 * appears. Two tests run diff as well, because it shares the rules on outputs that name an input
 * or standard output.
 */
#include "tests/cli/commands/DemoRom.h"
#include "tests/cli/commands/PatchFixtures.h"

#include "formats/patch/BpsEncoder.h"
#include "formats/patch/BpsPatch.h"
#include "formats/patch/PatchFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace clitest {
namespace {

// The help says how a patch's format is known, as the table knows it: each
// magic its format's, and the format of any other file.
TEST(ApplyCommand, TheHelpSaysHowAPatchsFormatIsKnown)
{
    const ToolRun help = runSprite({"apply", "--help"});
    ASSERT_EQ(help.exitCode, 0) << help.err;
    std::string text = help.out;
    // The help is wrapped, so a line break may fall inside a phrase looked for below; turning
    // breaks into spaces makes the search independent of the wrapping.
    std::replace(text.begin(), text.end(), '\n', ' ');
    for (const formats::patch::PatchFormat* format : formats::patch::patchFormats()) {
        // A format that takes other files is known by having no match rather than by its magic, so
        // it is checked after the loop.
        if (!format->takesOtherFiles) {
            SCOPED_TRACE(std::string(format->name));
            EXPECT_NE(text.find("\"" + std::string(format->magic) + "\" is " + std::string(format->name)),
                      std::string::npos)
                << help.out;
        }
    }
    // Bytes that should match no magic make patchFormatOf give the fallback format, whose name the
    // help must then state.
    const Bytes other = {'N', 'O', 'N', 'E'};
    EXPECT_NE(text.find("any other is read as " + std::string(formats::patch::patchFormatOf(other).name) + "."),
              std::string::npos)
        << help.out;
}

TEST(ApplyCommand, ADamagedPatchOrAnOutputThatIsAnInputIsRefused)
{
    TempDir dir;
    const std::string rom = demoRom(dir, "a.gbc");
    const Bytes original = readFile(rom);
    const std::string patch = dir.file("cut.ips");
    const std::string out = dir.file("out.gbc");
    // Known content in the output beforehand shows that a refused patch neither empties nor
    // replaces an existing file.
    writeFile(out, {1, 2, 3});
    // After the 5-byte magic comes one record: offset 0x001000, length 0x0004, then a single data
    // byte. The record therefore starts at byte 5 and lacks three of its four bytes.
    writeFile(patch, {'P', 'A', 'T', 'C', 'H', 0x00, 0x10, 0x00, 0x00, 0x04, 0xAA});
    const ToolRun cut = runSprite({"apply", rom, patch, out});
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_NE(cut.err.find("cut.ips\" is not a whole IPS patch: record 1 (at byte 5) needs 4 bytes, but the patch "
                           "ends after 1. Nothing was written."),
              std::string::npos)
        << cut.err;
    EXPECT_EQ(readFile(out), (Bytes{1, 2, 3}));

    // This patch is whole but has no records, so the refusal that follows can come only from the
    // output path being the ROM.
    writeFile(patch, {'P', 'A', 'T', 'C', 'H', 'E', 'O', 'F'});
    const ToolRun inPlace = runSprite({"apply", rom, patch, rom});
    EXPECT_EQ(inPlace.exitCode, 1);
    EXPECT_NE(inPlace.err.find("is the ROM itself; the patched ROM must go to another file. Nothing was written."),
              std::string::npos)
        << inPlace.err;
    EXPECT_EQ(readFile(rom), original);
    // The same patch is accepted once the output is another file, and with no records to apply the
    // result is a plain copy of the ROM. It replaces the three bytes put there earlier.
    const ToolRun empty = runSprite({"apply", rom, patch, out});
    EXPECT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_EQ(empty.out, "0 records applied; \"" + out + "\" holds 1048576 bytes.\n");
    EXPECT_EQ(readFile(out), original);
}

// A patch that begins with "BPS1" is applied as a BPS patch, to the ROM it
// was made for only; another ROM is refused by its size or CRC-32, and
// nothing is written.
TEST(ApplyCommand, ABpsPatchIsKnownByItsMagicAndAppliedToItsOwnSourceOnly)
{
    TempDir dir;
    const std::string rom = demoRom(dir, "a.gbc");
    const Bytes original = readFile(rom);
    Bytes changed = original;
    changed[frameByte(3, 2, 5)] ^= 0x5A;
    // One edited byte and 100 appended ones take the target from 1048576 to 1048676 bytes, the
    // size reported after applying.
    changed.resize(changed.size() + 100, 0x42);
    const formats::patch::bps::Made made = formats::patch::bps::makePatch(original, changed);
    // An empty refusal text means that the encoder made the patch.
    ASSERT_EQ(made.refusal.text(), "");
    const std::string patch = dir.file("hack.bps");
    writeFile(patch, made.patch);

    const std::string out = dir.file("out.gbc");
    const ToolRun applied = runSprite({"apply", rom, patch, out});
    EXPECT_EQ(applied.exitCode, 0) << applied.err;
    EXPECT_NE(applied.out.find("applied; \"" + out + "\" holds 1048676 bytes.\n"), std::string::npos) << applied.out;
    EXPECT_EQ(readFile(out), changed);

    const std::string other = dir.file("other.gbc");
    Bytes otherBytes = original;
    // Flipping one bit keeps the size equal, so the size check passes and the CRC-32 has to tell
    // the ROMs apart.
    otherBytes[0x200] ^= 1;
    writeFile(other, otherBytes);
    // The marker byte replaces the good output from above, so both refusals below can be seen to
    // leave the file alone.
    writeFile(out, {7});
    const ToolRun refused = runSprite({"apply", other, patch, out});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "brimvale-sprite: \"" + patch + "\" was made for a ROM of CRC-32 " +
                               crcText(zlibCrc(original)) + "; \"" + other + "\" has " + crcText(zlibCrc(otherBytes)) +
                               ": nothing was written.\n");
    EXPECT_EQ(readFile(out), Bytes{7});

    // Half the ROM fails on size and on CRC-32 alike; the expected message shows that the size is
    // reported first.
    otherBytes.resize(otherBytes.size() / 2);
    writeFile(other, otherBytes);
    const ToolRun shorter = runSprite({"apply", other, patch, out});
    EXPECT_EQ(shorter.exitCode, 1);
    EXPECT_EQ(shorter.err, "brimvale-sprite: \"" + patch + "\" was made for a ROM of 1048576 bytes; \"" + other +
                               "\" has 524288: nothing was written.\n");
    EXPECT_EQ(readFile(out), Bytes{7});
}

// A damaged BPS patch is refused whole, with where it is damaged, and no OUT
// is left, not even a temporary file beside it: cut, a byte flipped, and
// patches whose own CRC-32 is right but whose actions or sizes do not fit.
TEST(ApplyCommand, ADamagedBpsPatchIsRefusedWithWhereAndLeavesNoOutput)
{
    TempDir dir;
    const std::string rom = demoRom(dir, "a.gbc");
    const std::string second = dir.file("b.gbc");
    Bytes changed = readFile(rom);
    changed[0x1234] ^= 0xFF;
    changed.resize(changed.size() + 5000, 0x11);
    writeFile(second, changed);
    const std::string made = dir.file("made.bps");
    // Exit code 1 is the success case here: diff returns it when the files differ, also when it
    // writes a patch.
    ASSERT_EQ(runSprite({"diff", rom, second, "--bps", made}).exitCode, 1);
    const Bytes whole = readFile(made);
    Bytes flipped = whole;
    flipped[flipped.size() / 2] ^= 0x20;

    // A source of 4 bytes keeps the sizes and positions in the handmade patches small enough to
    // follow by eye.
    const Bytes small = patternBytes(4, 9);
    const std::string smallRom = dir.file("small.gbc");
    writeFile(smallRom, small);
    const std::uint32_t smallCrc = zlibCrc(small);
    Bytes readPastSource;
    // An action is one number: the length less one, shifted left by two, with the kind in the low
    // two bits. A source read of 8 bytes gives 7 << 2 | 0 = 28.
    putBpsNumber(readPastSource, (8 - 1) << 2 | 0);  // source read of 8 bytes
    Bytes copyBeforeStart;
    putBpsNumber(copyBeforeStart, (2 - 1) << 2 | 2);  // source copy of 2 bytes
    // A copy's offset is relative and keeps its sign in the lowest bit, so 3 << 1 | 1 = 7 means
    // minus 3.
    putBpsNumber(copyBeforeStart, 3 << 1 | 1);       // 3 back from 0
    Bytes heldPastEnd;
    putBpsNumber(heldPastEnd, (6 - 1) << 2 | 1);  // target read of 6 bytes, 2 held
    heldPastEnd.insert(heldPastEnd.end(), {0xAA, 0xBB});
    Bytes readAll;
    // This one is valid: it copies all 4 source bytes, so the target equals the source and has the
    // same CRC-32. It serves the case where only the stated target CRC-32 is wrong.
    putBpsNumber(readAll, (4 - 1) << 2 | 0);

    struct Case {
        std::string what;
        std::string rom;
        Bytes patch;
        std::string message;
    };
    // The handmade patches have their first action at byte 7: 4 bytes of magic, then one byte each
    // for source size, target size and metadata length. With 12 bytes of CRC-32s that also makes
    // 19 the smallest patch. The cut case loses 7 bytes from the end, which falls inside those
    // last 12. Where the target CRC-32 is given as 0, the expected message is about an earlier
    // failure.
    const std::vector<Case> cases = {
        {"cut", rom, Bytes(whole.begin(), whole.end() - 7), "the patch is damaged or cut"},
        {"a byte flipped", rom, flipped, "the patch is damaged or cut"},
        {"cut to its magic", rom, Bytes{'B', 'P', 'S', '1'}, "shorter than the 19 of the smallest BPS patch"},
        {"a source read past the source", smallRom, handMadeBps(4, 8, readPastSource, smallCrc, 0),
         "action 1 at byte 7 (source read of 8 bytes) reads source bytes 0 to 7, past its end of 4 bytes"},
        {"a source copy before its start", smallRom, handMadeBps(4, 2, copyBeforeStart, smallCrc, 0),
         "action 1 at byte 7 (source copy of 2 bytes) moves the source position back by 3 from 0, before the "
         "source's start"},
        {"a target read past the patch", smallRom, handMadeBps(4, 6, heldPastEnd, smallCrc, 0),
         "action 1 at byte 7 (target read of 6 bytes) holds more bytes than the 2 left before the CRC-32s"},
        {"a target beyond 16 MiB", smallRom, handMadeBps(4, 16 * 1024 * 1024 + 1, {}, smallCrc, 0),
         "the patch makes a target of 16777217 bytes, more than the 16777216 bytes of the largest ROM"},
        {"actions that stop short", smallRom, handMadeBps(4, 3, {}, smallCrc, 0),
         "the actions end at byte 7 having written 0 of the target's 3 bytes"},
        {"a target of another CRC-32", smallRom, handMadeBps(4, 4, readAll, smallCrc, smallCrc ^ 1),
         "the target made has CRC-32 " + crcText(smallCrc) + ", but the patch says " + crcText(smallCrc ^ 1)},
    };
    // No file is made at this path beforehand, so one found after a run was left by a refused
    // patch.
    const std::string out = dir.file("out.gbc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case reuses one file name, which keeps the number of directory entries the same for
        // every round.
        const std::string patch = dir.file("bad.bps");
        writeFile(patch, c.patch);
        const ToolRun run = runSprite({"apply", c.rom, patch, out});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("\"" + patch + "\" "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("Nothing was written."), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fileExists(out));
        // Counting the entries finds a leftover temporary file whatever its name is.
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            ++entries;
        }
        EXPECT_EQ(entries, 5u) << "a.gbc, b.gbc, made.bps, small.gbc and bad.bps only";
    }
}

// Neither command writes over one of its inputs, whichever it is: the patch
// replacing either ROM, the patched ROM replacing the ROM or the patch.
TEST(ApplyCommand, NoOutputReplacesAnInputInEitherPlace)
{
    TempDir dir;
    const std::string first = demoRom(dir, "a.gbc");
    const std::string second = dir.file("b.gbc");
    Bytes changed = readFile(first);
    changed[0x100] ^= 0xFF;
    writeFile(second, changed);
    const Bytes original = readFile(first);
    for (const std::string& target : {first, second}) {
        const ToolRun run = runSprite({"diff", first, second, "--ips", target});
        // A refused diff exits with 2, since 1 already means that the files differ; apply has no
        // such meaning to keep apart and exits with 1.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("is one of the ROMs"), std::string::npos) << run.err;
    }
    EXPECT_EQ(readFile(first), original);
    EXPECT_EQ(readFile(second), changed);

    const std::string patch = dir.file("p.ips");
    ASSERT_EQ(runSprite({"diff", first, second, "--ips", patch}).exitCode, 1);
    const Bytes patchBytes = readFile(patch);
    // The patch is given as input and as output. It is a good patch for this ROM, so the clash of
    // paths is what gets refused.
    const ToolRun overPatch = runSprite({"apply", first, patch, patch});
    EXPECT_EQ(overPatch.exitCode, 1);
    EXPECT_NE(overPatch.err.find("is the patch itself; the patched ROM must go to another file."), std::string::npos)
        << overPatch.err;
    EXPECT_EQ(readFile(patch), patchBytes);
}

// "-" is standard output where a stream makes sense, and wrong usage where
// it does not; no file named "-" is ever made.
TEST(ApplyCommand, ADashIsStandardOutputOrRefused)
{
    // The name is relative to the working directory, not to the temporary one, so a file from an
    // earlier run could still be there.
    ASSERT_FALSE(fileExists("-")) << "a file named \"-\" is left from before, so this test could not tell";
    TempDir dir;
    const std::string first = demoRom(dir, "a.gbc");
    const std::string second = dir.file("b.gbc");
    Bytes changed = readFile(first);
    changed[0x2000] ^= 0x0F;
    writeFile(second, changed);
    const std::string patch = dir.file("p.ips");
    ASSERT_EQ(runSprite({"diff", first, second, "--ips", patch}).exitCode, 1);

    const std::string piped = dir.file("piped.gbc");
    // The second argument sends the tool's standard output to a file, which then has to hold the
    // patched ROM and nothing else, so no summary line may be mixed in.
    const ToolRun applied = runSprite({"apply", first, patch, "-"}, piped);
    EXPECT_EQ(applied.exitCode, 0) << applied.err;
    EXPECT_EQ(readFile(piped), changed);
    // A standard output that takes nothing fails the command in its words.
    if (fileExists("/dev/full")) {
        // On Linux, writes to /dev/full fail as if the disk were full, which gives the error text
        // expected below. Systems without it skip this part.
        const ToolRun full = runSprite({"apply", first, patch, "-"}, "/dev/full");
        EXPECT_EQ(full.exitCode, 1);
        EXPECT_EQ(full.err, "brimvale-sprite: standard output could not be written: No space left on device.\n");
    }

    const ToolRun diffDash = runSprite({"diff", first, second, "--ips", "-"});
    EXPECT_EQ(diffDash.exitCode, 2);
    EXPECT_NE(diffDash.err.find("--ips \"-\" would mix the patch into the listing"), std::string::npos)
        << diffDash.err;
    EXPECT_EQ(diffDash.out, "");

    const ToolRun palette = runSprite({"palette", first, "0x100", "--out", "-"});
    EXPECT_EQ(palette.exitCode, 0) << palette.err;
    // rfind with start position 0 can match only at the beginning, so this tests that the output
    // starts with the palette header.
    EXPECT_EQ(palette.out.rfind("GIMP Palette\nName: ROM palette at 0x100\n", 0), 0u) << palette.out;
    // A stray "-" is removed once reported, so that it fails this run only.
    const bool madeDash = fileExists("-");
    EXPECT_FALSE(madeDash) << "a file named \"-\" was made";
    if (madeDash) {
        std::filesystem::remove("-");
    }
}

// The largest ROM any command reads is 16 MiB: a patch that would make a
// larger one is refused, one that reaches exactly 16 MiB is applied.
TEST(ApplyCommand, APatchThatWouldMakeARomLargerThan16MiBIsRefused)
{
    TempDir dir;
    const std::string rom = dir.file("small.gbc");
    writeFile(rom, patternBytes(1024, 7));
    const std::string patch = dir.file("far.ips");
    const std::string out = dir.file("out.gbc");
    const auto record = [](std::uint8_t low) {
        // The record writes 2 bytes at offset 0xFFFF00 + low. With low 0xFF it starts at 16777215
        // and ends at 16777217, one byte over 16 MiB; with 0xFE it ends at exactly 16777216.
        return Bytes{'P', 'A', 'T', 'C', 'H', 0xFF, 0xFF, low, 0x00, 0x02, 0xAB, 0xCD, 'E', 'O', 'F'};
    };
    writeFile(patch, record(0xFF));
    const ToolRun tooLarge = runSprite({"apply", rom, patch, out});
    EXPECT_EQ(tooLarge.exitCode, 1);
    EXPECT_NE(tooLarge.err.find("far.ips\" would make a ROM of 16777217 bytes, more than the 16777216 that are read "
                                "as a ROM image. Nothing was written."),
              std::string::npos)
        << tooLarge.err;
    EXPECT_FALSE(fileExists(out));

    writeFile(patch, record(0xFE));
    const ToolRun largest = runSprite({"apply", rom, patch, out});
    EXPECT_EQ(largest.exitCode, 0) << largest.err;
    EXPECT_EQ(largest.out, "1 record applied; \"" + out + "\" holds 16777216 bytes.\n");
    // The largest ROM that apply writes must also be one that another command still reads.
    EXPECT_EQ(runSprite({"info", out}).exitCode, 0);
}

}  // namespace
}  // namespace clitest
