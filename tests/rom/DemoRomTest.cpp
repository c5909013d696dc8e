#include "Catalogue.h"
#include "FrameMath.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using romtest::readFile;
using romtest::TempDir;

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string readText(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the demo ROM maker with the given arguments; what it prints is caught
// in files in logs, apart from the folders the tests look into.
ToolRun runTool(const TempDir& logs, const std::vector<std::string>& arguments)
{
    const std::string outPath = logs.file("stdout.txt");
    const std::string errPath = logs.file("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    std::string program = BRIMVALE_MAKE_DEMO_ROM;
    std::vector<std::string> words = arguments;
    std::vector<char*> argv = {program.data()};
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    ToolRun run;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return run;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    run.out = readText(outPath);
    run.err = readText(errPath);
    return run;
}

// The tool runs once; every test looks at the same image.
class DemoRom : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const TempDir dir;
        const TempDir logs;
        const ToolRun run = runTool(logs, {dir.file("demo.gbc")});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        rom_ = readFile(dir.file("demo.gbc"));
    }

    static const std::vector<std::uint8_t>& rom() { return rom_; }

    static std::vector<std::uint8_t> frame(int entry, int k)
    {
        const auto at = rom_.begin() + rom::frameOffset(rom::catalogueOffsets()[entry], k);
        return {at, at + 64};
    }

private:
    static inline std::vector<std::uint8_t> rom_;
};

TEST_F(DemoRom, IsOneMebibyte)
{
    EXPECT_EQ(rom().size(), 1048576u);
}

TEST_F(DemoRom, HeaderDescribesAColourGameOfOneMebibyte)
{
    ASSERT_EQ(rom().size(), 1048576u);
    EXPECT_EQ(std::vector<std::uint8_t>(rom().begin() + 0x100, rom().begin() + 0x104),
              (std::vector<std::uint8_t>{0x00, 0xC3, 0x50, 0x01}));
    for (std::size_t i = 0x104; i < 0x134; ++i) {
        EXPECT_EQ(rom()[i], 0) << "logo byte " << i;
    }
    const std::string title(rom().begin() + 0x134, rom().begin() + 0x143);
    EXPECT_EQ(title, std::string("BRIMVALE DEMO\0\0", 15));
    EXPECT_EQ(rom()[0x143], 0x80);
    EXPECT_EQ(rom()[0x144], '0');
    EXPECT_EQ(rom()[0x145], '0');
    EXPECT_EQ(rom()[0x146], 0x00);
    EXPECT_EQ(rom()[0x147], 0x19);
    EXPECT_EQ(rom()[0x148], 0x05);
    EXPECT_EQ(rom()[0x149], 0x00);
    EXPECT_EQ(rom()[0x14A], 0x01);
    EXPECT_EQ(rom()[0x14B], 0x33);
    EXPECT_EQ(rom()[0x14C], 0x00);
    EXPECT_EQ(std::vector<std::uint8_t>(rom().begin() + 0x150, rom().begin() + 0x154),
              (std::vector<std::uint8_t>{0xF3, 0x76, 0x18, 0xFD}));
}

TEST_F(DemoRom, ChecksumsAreValid)
{
    ASSERT_EQ(rom().size(), 1048576u);
    std::uint8_t header = 0;
    for (std::size_t i = 0x134; i <= 0x14C; ++i) {
        header = static_cast<std::uint8_t>(header - rom()[i] - 1);
    }
    EXPECT_EQ(rom()[0x14D], header);

    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < rom().size(); ++i) {
        if (i != 0x14E && i != 0x14F) {
            sum += rom()[i];
        }
    }
    EXPECT_EQ(rom()[0x14E], (sum >> 8) & 0xFF);
    EXPECT_EQ(rom()[0x14F], sum & 0xFF);
}

TEST_F(DemoRom, EverySpriteHasSixDrawnFramesThatDiffer)
{
    ASSERT_EQ(rom().size(), 1048576u);
    const std::vector<std::uint8_t> blank(64, 0);
    for (int entry = 0; entry < rom::kCatalogueSize; ++entry) {
        for (int a = 0; a < rom::kFramesPerSprite; ++a) {
            EXPECT_NE(frame(entry, a), blank) << "entry " << entry << " frame " << a;
            for (int b = a + 1; b < rom::kFramesPerSprite; ++b) {
                EXPECT_NE(frame(entry, a), frame(entry, b)) << "entry " << entry << " frames " << a << " and " << b;
            }
        }
    }
}

TEST_F(DemoRom, NoTwoSpritesLookAlike)
{
    ASSERT_EQ(rom().size(), 1048576u);
    for (int a = 0; a < rom::kCatalogueSize; ++a) {
        for (int b = a + 1; b < rom::kCatalogueSize; ++b) {
            EXPECT_NE(frame(a, 0), frame(b, 0)) << "entries " << a << " and " << b;
        }
    }
}

TEST(DemoRomTool, HelpAndUsage)
{
    TempDir logs;
    const ToolRun help = runTool(logs, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: brimvale-make-demo-rom OUT.gbc"), std::string::npos) << help.out;

    for (const std::vector<std::string>& wrong : {std::vector<std::string>{}, std::vector<std::string>{"a", "b"}}) {
        const ToolRun run = runTool(logs, wrong);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("Usage:"), std::string::npos) << run.err;
    }
}

TEST(DemoRomTool, ReplacesAnExistingFileWhole)
{
    TempDir dir;
    TempDir logs;
    const std::string out = dir.file("demo.gbc");
    romtest::writeFile(out, std::vector<std::uint8_t>(2 * 1048576, 0x11));

    const ToolRun run = runTool(logs, {out});

    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(std::filesystem::file_size(out), 1048576u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file is left";
}

TEST(DemoRomTool, FailureNamesTheFileAndLeavesNothingBehind)
{
    TempDir dir;
    TempDir logs;
    const std::string out = dir.file("taken.gbc");
    std::filesystem::create_directory(out);  // a file cannot be renamed over a folder

    const ToolRun run = runTool(logs, {out});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("\"" + out + "\""), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::is_directory(out));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file is left";
}

}  // namespace
