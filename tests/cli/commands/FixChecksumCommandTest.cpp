/*
 * Runs the sprite tool on ROM files built in a temporary folder and checks what it does to the
 * checksum bytes: 0x14D for the header, 0x14E and 0x14F for the whole file. The expected values
 * are worked out by expectedHeaderChecksum and expectedGlobalChecksum, apart from the tool. The
 * tests go from fix-checksum alone, through import with and without --fix-checksum, to writes that
 * are made to fail. In the first two tests the runs build on one another: a later step starts from
 * the ROM that an earlier one left, so their order matters.
 */
#include "tests/cli/commands/HandMadeRom.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace clitest {
namespace {

// Runs the command on one file in three states: all three bytes wrong, all right, then two wrong.
// The stored bytes start as 0x00, 0x12 and 0x34, so the count of 3 also says that none of these
// happens to be the right value.
TEST(FixChecksumCommand, ChangesAtMostTheThreeChecksumBytes)
{
    TempDir dir;
    const std::string path = dir.file("hack.gb");
    const Bytes before = handMadeRom();
    writeFile(path, before);

    const ToolRun fixed = runSprite({"fix-checksum", path});
    ASSERT_EQ(fixed.exitCode, 0) << fixed.err;
    const Bytes after = readFile(path);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t at = 0; at < after.size(); ++at) {
        if (at < 0x14D || at > 0x14F) {
            ASSERT_EQ(after[at], before[at]) << "byte " << at;
        }
    }
    // The header sum covers 0x134 to 0x14C and is the same for before and after. The global sum
    // takes in 0x14D, so it must be worked out from after, with the new header checksum in place.
    EXPECT_EQ(after[0x14D], expectedHeaderChecksum(before));
    // The high byte comes first: 0x12 and 0x34 would read as 0x1234. The shift binds tighter than
    // the |, and its result is an int, hence the cast on the other side.
    EXPECT_EQ(after[0x14E] << 8 | after[0x14F], static_cast<int>(expectedGlobalChecksum(after)));
    EXPECT_NE(fixed.out.find("Header checksum 0x00 is now " + hex(expectedHeaderChecksum(before), 2)),
              std::string::npos)
        << fixed.out;
    EXPECT_NE(fixed.out.find("(3 bytes written)"), std::string::npos) << fixed.out;

    const ToolRun again = runSprite({"fix-checksum", path});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("were right; nothing was written."), std::string::npos) << again.out;
    EXPECT_EQ(readFile(path), after);

    // A title byte and a byte after the header each one up: the header
    // checksum goes one down, the global one up by one, so its high byte
    // stays. Both bytes that differ go in, and only they count.
    Bytes apart = after;
    ++apart[0x134];
    ++apart[0x200];
    // With a low byte of 0xFF the step up by one would give 0x00 and carry into 0x14E. Three bytes
    // would then be written and the count of 2 below would not hold.
    ASSERT_NE(after[0x14F], 0xFF) << "the global checksum's low byte would carry";
    writeFile(path, apart);
    const ToolRun split = runSprite({"fix-checksum", path});
    ASSERT_EQ(split.exitCode, 0) << split.err;
    EXPECT_NE(split.out.find("(2 bytes written)"), std::string::npos) << split.out;
    const Bytes fixedApart = readFile(path);
    EXPECT_EQ(fixedApart[0x14D], expectedHeaderChecksum(apart));
    EXPECT_EQ(fixedApart[0x14E], after[0x14E]);
    EXPECT_EQ(fixedApart[0x14E] << 8 | fixedApart[0x14F], static_cast<int>(expectedGlobalChecksum(fixedApart)));
}

TEST(FixChecksumCommand, ImportFixesTheChecksumsOnlyWhenAsked)
{
    TempDir dir;
    const std::string romPath = dir.file("hack.gb");
    Bytes rom = patternBytes(kFullRomSize, 3);
    writeFile(romPath, rom);
    // The pattern fills the header too, so its checksums are put right first. What info calls
    // wrong after the plain import is then the import's doing.
    ASSERT_EQ(runSprite({"fix-checksum", romPath}).exitCode, 0);
    const std::string image = dir.file("frame.png");
    savePng(paletteImage(patternGrid(16), displayColours()), image);

    const ToolRun plain = runSprite({"import", romPath, "5", image, "--frame", "2"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out, "");
    EXPECT_NE(runSprite({"info", romPath}).out.find(": wrong"), std::string::npos) << "the global checksum is stale";

    // The same image goes in a second time, so the frame's bytes are there already and the two
    // global checksum bytes are all that may differ from stale. 0x14D is compared as well: the
    // frame lies outside the range that the header checksum sums.
    const Bytes stale = readFile(romPath);
    const ToolRun fixing = runSprite({"import", romPath, "5", image, "--frame", "2", "--fix-checksum"});
    ASSERT_EQ(fixing.exitCode, 0) << fixing.err;
    EXPECT_NE(fixing.out.find("is now"), std::string::npos) << fixing.out;
    const Bytes after = readFile(romPath);
    EXPECT_EQ(after[0x14E] << 8 | after[0x14F], static_cast<int>(expectedGlobalChecksum(after)));
    for (std::size_t at = 0; at < after.size(); ++at) {
        if (at != 0x14E && at != 0x14F) {
            ASSERT_EQ(after[at], stale[at]) << "byte " << at;
        }
    }
    // The last sprite ends at the file's last byte: it still fits.
    const std::string whole = dir.file("whole.png");
    savePng(paletteImage(patternGrid(96), displayColours()), whole);
    // All three checksum bytes wrong: the line counts each one written.
    Bytes zeroed = readFile(romPath);
    zeroed[0x14D] = zeroed[0x14E] = zeroed[0x14F] = 0;
    writeFile(romPath, zeroed);
    const ToolRun three = runSprite({"import", romPath, "5", image, "--frame", "2", "--fix-checksum"});
    ASSERT_EQ(three.exitCode, 0) << three.err;
    const Bytes refixed = readFile(romPath);
    // A checksum byte whose right value is 0 already stands there after the zeroing and does not
    // count as written. The message says "bytes" from two on, so the test insists on more than
    // one.
    const int differing = (refixed[0x14D] != 0) + (refixed[0x14E] != 0) + (refixed[0x14F] != 0);
    ASSERT_GT(differing, 1);
    EXPECT_NE(three.out.find("(" + std::to_string(differing) + " bytes written)"), std::string::npos) << three.out;
    const std::string plainCopy = dir.file("plain.gb");
    // The copy is taken before sprite 67 goes into either file, so both imports start from equal
    // bytes and the flag is the one difference between them.
    writeFile(plainCopy, readFile(romPath));
    ASSERT_EQ(runSprite({"import", plainCopy, "67", whole}).exitCode, 0);
    const ToolRun last = runSprite({"import", romPath, "67", whole, "--fix-checksum"});
    EXPECT_EQ(last.exitCode, 0) << last.err;
    EXPECT_EQ(spriteBytes(readFile(romPath), 67), spriteBytes(readFile(plainCopy), 67));
    EXPECT_EQ(readFile(romPath).size(), kFullRomSize);
}

// import --fix-checksum writes the frames and the checksums as one new ROM:
// a write that fails at any step, even the last, leaves neither in.
TEST(FixChecksumCommand, ImportWithTheChecksumsIsOneWriteOfAllOrNothing)
{
    const std::string strace = BRIMVALE_STRACE;
    // Tracing a harmless program first shows whether strace works here at all; without that, a
    // refused trace would look like a failure of the import.
    if (strace.empty() || runProgram(strace, {"-o", "/dev/null", "true"}).exitCode != 0) {
        GTEST_SKIP() << "strace is not installed or may not trace here";
    }
    TempDir dir;
    const std::string romPath = dir.file("hack.gb");
    const Bytes rom = patternBytes(kFullRomSize, 3);
    writeFile(romPath, rom);
    const std::string image = dir.file("frame.png");
    savePng(paletteImage(patternGrid(96), displayColours()), image);
    for (const std::string fault : {"pwrite64:error=ENOSPC", "fsync:error=EIO:when=1", "rename:error=EXDEV"}) {
        SCOPED_TRACE(fault);
        // The trace goes to /dev/null so that run.err holds the tool's own message, and -f follows
        // any threads or children. The ROM is not written afresh between the rounds, as a fault
        // has to leave it equal to rom anyway.
        const ToolRun run = runProgram(strace, {"-f", "-o", "/dev/null", "-e", "inject=" + fault, BRIMVALE_SPRITE,
                                                "import", romPath, "5", image, "--fix-checksum"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("\"" + romPath + "\" was left as it was."), std::string::npos) << run.err;
        EXPECT_EQ(readFile(romPath), rom);
    }
    // A ROM too short for the header takes not even the frames.
    const std::string tiny = dir.file("tiny.gb");
    // 0x140 bytes end before the checksum bytes at 0x14D, and far before sprite 0. The refusal
    // that is reported is the sprite's.
    writeFile(tiny, patternBytes(0x140, 3));
    const ToolRun shortRom = runSprite({"import", tiny, "0", image, "--fix-checksum"});
    EXPECT_EQ(shortRom.exitCode, 1);
    EXPECT_NE(shortRom.err.find("is too short for sprite 0"), std::string::npos) << shortRom.err;
    EXPECT_EQ(readFile(tiny), patternBytes(0x140, 3));
}

}  // namespace
}  // namespace clitest
