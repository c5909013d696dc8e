#include "DemoRom.h"
#include "JsonCheck.h"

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
    const ToolRun same = runSprite({"diff", rom, rom});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(same.out, "");
    const ToolRun json = runSprite({"diff", "--json", rom, rom});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(jsonProblem(dir, json.out), "");
    EXPECT_NE(json.out.find("\"equal\": true"), std::string::npos) << json.out;
}

TEST(DiffCommand, AnEditedCopyShowsItsFramesAndOtherBytes)
{
    TempDir dir;
    const std::string first = demoRom(dir, "a.gbc");
    Bytes edited = readFile(first);
    edited[frameByte(3, 2, 0)] ^= 0x81;   // pixels 0 and 7 of row 0, low plane
    edited[frameByte(3, 2, 17)] ^= 0x01;  // one pixel of the next tile, high plane
    edited[frameByte(60, 5, 63)] ^= 0xFF;  // eight pixels
    edited[0x200] ^= 0x01;
    edited[0x14E] ^= 0x10;
    const std::string second = dir.file("b \"edited\".gbc");
    writeFile(second, edited);

    const ToolRun run = runSprite({"diff", first, second});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out, "3\t3-Prof. Brenlow\tframe 2\t3 pixels changed\n"
                       "60\t60-Balloon Zibb\tframe 5\t8 pixels changed\n"
                       "2 frames of 2 sprites differ; 2 bytes outside the catalogue differ.\n");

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
    for (const rom::CatalogueEntry& entry : rom::catalogue()) {
        for (int frame = 0; frame < 6; ++frame) {
            const auto offset = static_cast<std::size_t>(rom::frameOffset(entry.baseOffset, frame));
            if (offset + 64 > kCut) {
                cutOff += static_cast<std::int64_t>(offset + 64 - std::max(offset, kCut));
            }
        }
    }
    ASSERT_GT(cutOff, 64);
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
    EXPECT_EQ(runSprite({"diff", rom}).exitCode, 2);
    const ToolRun help = runSprite({"diff", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("0 when the files are equal, 1 when\nthey differ, 2 for wrong usage"), std::string::npos)
        << help.out;

    // A patch over a ROM would lose the ROM.
    const Bytes before = readFile(rom);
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
    std::vector<Bytes> seconds;
    Bytes edited = original;
    for (std::size_t at = 0; at < edited.size(); at += 4099) {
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
        EXPECT_NE(applied.out.find("\"" + out + "\" holds " + std::to_string(target.size()) + " bytes.\n"),
                  std::string::npos)
            << applied.out;
        EXPECT_TRUE(readFile(out) == target) << target.size();
        EXPECT_EQ(readFile(first), original);
    }
}

}  // namespace
}  // namespace clitest
