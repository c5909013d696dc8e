/*
 * Builds small ROM files in a temporary directory, runs the sprite tool on them and compares exit
 * codes and text. The expected checksums are computed here from the same bytes that go into the
 * file, so a ROM edit has to come before both the sum that covers it and the write. Besides info,
 * the tests run list --json, and fix-checksum on a file too short for a header.
 */
#include "tests/cli/commands/HandMadeRom.h"
#include "tests/cli/JsonCheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace clitest {
namespace {

TEST(InfoCommand, ShowsTheHeaderAndBothChecksumsStoredAndComputed)
{
    TempDir dir;
    const std::string path = dir.file("hack.gb");
    Bytes rom = handMadeRom();
    writeFile(path, rom);
    const std::string header = hex(expectedHeaderChecksum(rom), 2);
    const std::string global = hex(expectedGlobalChecksum(rom), 4);

    const ToolRun wrong = runSprite({"info", path});
    ASSERT_EQ(wrong.exitCode, 0) << wrong.err;
    EXPECT_EQ(wrong.out, "Title            HACK TEST\n"
                         "Colour           Game Boy Color only (0xC0)\n"
                         "Cartridge type   MBC5+RAM+BATTERY (0x1B)\n"
                         "ROM size         32768 bytes stated (code 0x00), 32768 in the file: ok\n"
                         "Header checksum  stored 0x00, computed " + header + ": wrong\n"
                         "Global checksum  stored 0x1234, computed " + global + ": wrong\n");

    // Right checksums, set here; a file longer than the header states.
    rom[0x143] = 0x00;
    // 0x143 is among the bytes the header checksum covers, 0x134 to 0x14C, so the sum is taken
    // after that byte changes. The checksum's own place, 0x14D, lies just past them, so storing it
    // does not alter the result.
    const std::string rightHeader = hex(expectedHeaderChecksum(rom), 2);
    rom[0x14D] = static_cast<std::uint8_t>(expectedHeaderChecksum(rom));
    rom.push_back(0);
    // The header checksum byte counts in this sum, so it must be stored first. The appended zero
    // adds nothing to the sum but makes the file 32769 bytes, one more than stated.
    const unsigned sum = expectedGlobalChecksum(rom);
    // High byte first: 0x1234 would be stored as 0x12, 0x34.
    rom[0x14E] = static_cast<std::uint8_t>(sum >> 8);
    rom[0x14F] = static_cast<std::uint8_t>(sum & 0xFF);
    writeFile(path, rom);
    const ToolRun right = runSprite({"info", path});
    ASSERT_EQ(right.exitCode, 0) << right.err;
    EXPECT_NE(right.out.find("Colour           Game Boy (0x00)\n"), std::string::npos) << right.out;
    EXPECT_NE(right.out.find("32768 bytes stated (code 0x00), 32769 in the file: wrong\n"), std::string::npos);
    EXPECT_NE(right.out.find("stored " + rightHeader + ", computed " + rightHeader + ": ok\n"), std::string::npos);
    EXPECT_NE(right.out.find("stored " + hex(sum, 4) + ", computed " + hex(sum, 4) + ": ok\n"), std::string::npos);
}

TEST(InfoCommand, JsonIsValidAndEscapesTheNames)
{
    TempDir dir;
    // A name with a quote, a backslash, a tab and a byte that is no UTF-8.
    const std::string path = dir.file("a \"q\"\\\t\xFF.gb");
    Bytes rom = handMadeRom();
    rom[0x134] = '"';
    writeFile(path, rom);
    const ToolRun run = runSprite({"info", "--json", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(jsonProblem(dir, run.out), "");
    EXPECT_NE(run.out.find("\"title\": \"\\\"ACK TEST\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("a \\\"q\\\"\\\\\\u0009\xEF\xBF\xBD.gb"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"headerChecksum\": {\"stored\": 0, \"computed\": " +
                           std::to_string(expectedHeaderChecksum(rom)) + ", \"ok\": false}"),
              std::string::npos);

    const ToolRun list = runSprite({"list", "--json"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(jsonProblem(dir, list.out), "");
    EXPECT_NE(list.out.find("{\"index\": 54, \"baseOffset\": 810816, \"label\": \"54-Boy ? Jorrin\"}"),
              std::string::npos);
}

TEST(InfoCommand, FilesWithoutAWholeHeaderAreRefused)
{
    TempDir dir;
    const std::string shortRom = dir.file("short.gb");
    // 0x14F is 335 bytes, offsets 0 to 0x14E, so just the header's last byte is absent.
    writeFile(shortRom, patternBytes(0x14F, 1));
    for (const std::string& command : {std::string("info"), std::string("fix-checksum")}) {
        const ToolRun run = runSprite({command, shortRom});
        EXPECT_EQ(run.exitCode, 1) << command;
        EXPECT_NE(run.err.find("holds 335 bytes, too few for the cartridge header"), std::string::npos) << run.err;
        const ToolRun missing = runSprite({command, dir.file("gone.gb")});
        EXPECT_EQ(missing.exitCode, 1);
        EXPECT_NE(missing.err.find("gone.gb\" does not exist."), std::string::npos) << missing.err;
    }
    // fix-checksum has run on this file too, so equal bytes show that its refusal changed nothing.
    EXPECT_EQ(readFile(shortRom), patternBytes(0x14F, 1));
}

}  // namespace
}  // namespace clitest
