#include "tests/cli/commands/PatchFixtures.h"
#include "tests/cli/JsonCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace clitest {
namespace {

Bytes textBytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// A BPS patch put together by hand, one action of each kind: every size,
// CRC-32, total and step as the format's rules place them.
TEST(PatchInfoCommand, ABpsPatchShowsItsSizesCrcsAndEachAction)
{
    TempDir dir;
    const Bytes source = {10, 11, 12, 13, 14, 15, 16, 17};
    Bytes actions;
    putBpsNumber(actions, (4 - 1) << 2 | 0);  // source read: target 0-3 from source 0-3
    putBpsNumber(actions, (2 - 1) << 2 | 1);  // target read of two bytes held here
    actions.insert(actions.end(), {0xAA, 0xBB});
    putBpsNumber(actions, (3 - 1) << 2 | 2);  // source copy of 3 from source 5
    putBpsNumber(actions, 5 << 1);
    putBpsNumber(actions, (5 - 1) << 2 | 3);  // target copy of 5 from target 4
    putBpsNumber(actions, 4 << 1);
    const Bytes target = {10, 11, 12, 13, 0xAA, 0xBB, 15, 16, 17, 0xAA, 0xBB, 15, 16, 17};
    const Bytes patch = handMadeBps(source.size(), target.size(), actions, zlibCrc(source), zlibCrc(target));
    const std::string path = dir.file("hack.bps");
    writeFile(path, patch);

    const ToolRun run = runSprite({"patch-info", path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "\"" + path + "\": BPS patch of " + std::to_string(patch.size()) + " bytes\n" +
                           "Source  8 bytes, CRC-32 " + crcText(zlibCrc(source)) + "\n" +
                           "Target  14 bytes, CRC-32 " + crcText(zlibCrc(target)) + "\n" +
                           "Patch   CRC-32 " + crcText(le32(patch, patch.size() - 4)) + "\n" +
                           "4 actions: 1 source read writing 4 bytes, 1 target read writing 2 bytes, 1 source copy "
                           "writing 3 bytes, 1 target copy writing 5 bytes.\n"
                           "1\tbyte 7\tsource read\t4 bytes at 0\n"
                           "2\tbyte 8\ttarget read\t2 bytes at 4\n"
                           "3\tbyte 11\tsource copy\t3 bytes at 6 from 5\n"
                           "4\tbyte 13\ttarget copy\t5 bytes at 9 from 4\n");

    const ToolRun json = runSprite({"patch-info", "--json", path});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(jsonProblem(dir, json.out), "");
    for (const std::string& part : std::vector<std::string>
         {"\"format\": \"BPS\"", "\"sourceSize\": 8", "\"targetSize\": 14",
          "\"sourceCrc32\": \"" + crcText(zlibCrc(source)) + "\"",
          "{\"kind\": \"source copy\", \"patchOffset\": 11, \"offset\": 6, \"length\": 3, \"from\": 5}",
          "\"unlisted\": 0"}) {
        EXPECT_NE(json.out.find(part), std::string::npos) << part << "\n" << json.out;
    }
    // The patch applies to its source as described.
    writeFile(dir.file("source.gbc"), source);
    ASSERT_EQ(runSprite({"apply", dir.file("source.gbc"), path, dir.file("out.gbc")}).exitCode, 0);
    EXPECT_EQ(readFile(dir.file("out.gbc")), target);
}

// An IPS patch: its records, repeat records apart, how far they reach and
// the size after "EOF"; the listing stops at 1000 and counts the rest.
TEST(PatchInfoCommand, AnIpsPatchShowsItsRecordsAndAHugeOneIsCutShort)
{
    TempDir dir;
    // The furthest record first: the reach is the end of the furthest, not of the last.
    const Bytes small = {'P', 'A', 'T', 'C', 'H', 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x10, 0xCC,
                         0x00, 0x01, 0x00, 0x00, 0x02, 0xAA, 0xBB, 'E', 'O', 'F', 0x00, 0x40, 0x00};
    const std::string path = dir.file("small.ips");
    writeFile(path, small);
    const ToolRun run = runSprite({"patch-info", path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "\"" + path + "\": IPS patch of 26 bytes\n"
                       "Reach   8208 bytes into the file\n"
                       "Size    16384 bytes, set after \"EOF\"\n"
                       "2 records: 1 plain record writing 2 bytes, 1 repeat record writing 16 bytes.\n"
                       "1\tbyte 5\trepeat record\t16 bytes at 8192\n"
                       "2\tbyte 13\trecord\t2 bytes at 256\n");

    Bytes huge = {'P', 'A', 'T', 'C', 'H'};
    for (std::size_t record = 0; record < 1500; ++record) {
        const std::size_t at = record * 4;
        huge.insert(huge.end(), {static_cast<std::uint8_t>(at >> 16), static_cast<std::uint8_t>(at >> 8),
                                 static_cast<std::uint8_t>(at), 0x00, 0x01, 0x5A});
    }
    huge.insert(huge.end(), {'E', 'O', 'F'});
    const std::string hugePath = dir.file("huge.ips");
    writeFile(hugePath, huge);
    const ToolRun many = runSprite({"patch-info", hugePath});
    EXPECT_EQ(many.exitCode, 0) << many.err;
    EXPECT_EQ(std::count(many.out.begin(), many.out.end(), '\n'), 3 + 1000 + 1);
    EXPECT_NE(many.out.find("\n1000\tbyte 5999\trecord\t1 byte at 3996\n500 more records not listed.\n"),
              std::string::npos)
        << many.out.substr(many.out.size() - 200);
    const ToolRun manyJson = runSprite({"patch-info", hugePath, "--json"});
    EXPECT_EQ(jsonProblem(dir, manyJson.out), "");
    EXPECT_NE(manyJson.out.find("\"unlisted\": 500\n}"), std::string::npos);
}

// An IPS patch of plain records one byte each at offsets four apart, from
// the first, then the repeat records given, in that order.
Bytes ipsPatch(std::size_t plainRecords, const std::vector<std::size_t>& repeatLengths)
{
    Bytes patch = {'P', 'A', 'T', 'C', 'H'};
    const auto put = [&patch](std::size_t value, int bytes) {
        for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
            patch.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    };
    for (std::size_t record = 0; record < plainRecords; ++record) {
        put(record * 4, 3);
        put(1, 2);
        patch.push_back(0x5A);
    }
    for (const std::size_t length : repeatLengths) {
        put(0x100000, 3);
        put(0, 2);
        put(length, 2);
        patch.push_back(0xA5);
    }
    patch.insert(patch.end(), {'E', 'O', 'F'});
    return patch;
}

// The line of totals is a sentence: each kind counted with the bytes it
// writes, one or many of it, or "no" kind of it, and a patch of no steps
// says so; the repeat records past the listed ones are still told apart.
TEST(PatchInfoCommand, TheTotalsReadAsASentence)
{
    TempDir dir;
    const Bytes source = {10, 11, 12, 13, 14, 15, 16, 17};
    Bytes twoCopies;
    putBpsNumber(twoCopies, (3 - 1) << 2 | 2);  // source copy of 3 from source 5
    putBpsNumber(twoCopies, 5 << 1);
    putBpsNumber(twoCopies, (2 - 1) << 2 | 2);  // source copy of 2 from source 0: back 8
    putBpsNumber(twoCopies, 8 << 1 | 1);
    const Bytes copied = {15, 16, 17, 10, 11};
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {ipsPatch(0, {}), "No records."},
        {ipsPatch(1, {}), "1 record: 1 plain record writing 1 byte, no repeat record."},
        {ipsPatch(3, {}), "3 records: 3 plain records writing 3 bytes, no repeat record."},
        {ipsPatch(0, {14, 6}), "2 records: no plain record, 2 repeat records writing 20 bytes."},
        {ipsPatch(10001, {300}),
         "10002 records: 10001 plain records writing 10001 bytes, 1 repeat record writing 300 bytes."},
        {handMadeBps(8, 0, {}, zlibCrc(source), zlibCrc(Bytes{})), "No actions."},
        {handMadeBps(8, copied.size(), twoCopies, zlibCrc(source), zlibCrc(copied)),
         "2 actions: no source read, no target read, 2 source copies writing 5 bytes, no target copy."},
    };
    const std::string path = dir.file("patch");
    for (const auto& [patch, sentence] : cases) {
        SCOPED_TRACE(sentence);
        writeFile(path, patch);
        const ToolRun run = runSprite({"patch-info", path});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("\n" + sentence + "\n"), std::string::npos) << run.out.substr(0, 300);
    }

    // The JSON totals keep their kinds and count the repeat bytes past the listed records too.
    writeFile(path, ipsPatch(10001, {300}));
    const ToolRun json = runSprite({"patch-info", "--json", path});
    EXPECT_EQ(jsonProblem(dir, json.out), "");
    EXPECT_NE(json.out.find("\"totals\": [{\"kind\": \"record\", \"count\": 10001, \"bytes\": 10001}, "
                            "{\"kind\": \"repeat record\", \"count\": 1, \"bytes\": 300}]"),
              std::string::npos)
        << json.out.substr(0, 400);
}

// A damaged patch or a file that cannot be read is refused with its name,
// escaped as every message escapes it, and nothing goes to standard output.
TEST(PatchInfoCommand, ADamagedPatchIsRefusedWithWhereItIsDamaged)
{
    TempDir dir;
    const Bytes source = {1, 2, 3, 4};
    Bytes actions;
    putBpsNumber(actions, (8 - 1) << 2 | 0);
    Bytes whole = handMadeBps(4, 4, {}, zlibCrc(source), zlibCrc(source));
    Bytes flipped = whole;
    flipped[5] ^= 1;
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {flipped, "is not a whole BPS patch: the patch's bytes give CRC-32 "},
        {handMadeBps(4, 8, actions, zlibCrc(source), 0),
         "is not a whole BPS patch: action 1 at byte 7 (source read of 8 bytes) reads source bytes 0 to 7, past its "
         "end of 4 bytes."},
        {Bytes{'P', 'A', 'T', 'C', 'H', 0x00, 0x01, 0x00, 0x00, 0x05, 0xAA},
         "is not a whole IPS patch: record 1 (at byte 5) needs 5 bytes, but the patch ends after 1."},
        {textBytes("not a patch"), "is not a whole IPS patch: it does not begin with \"PATCH\""},
    };
    const std::string path = dir.file("bad\x1B[31m.bps");
    for (const auto& [bytes, message] : cases) {
        writeFile(path, bytes);
        const ToolRun run = runSprite({"patch-info", path});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("bad\\x1B[31m.bps\" " + message), std::string::npos) << run.err;
        EXPECT_EQ(runSprite({"patch-info", "--json", path}).out, "");
    }
    const ToolRun missing = runSprite({"patch-info", dir.file("gone.bps")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("gone.bps\" cannot be read: it does not exist."), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace clitest
