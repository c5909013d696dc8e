/*
 * Runs the sprite tool with a symbolic link as its output path, once for each pairing of a command
 * with a kind of link, and compares the folder before and after. Each pairing gets its own
 * temporary folder, filled with two ROMs, a patch between them and an empty folder; the link is
 * made last, after the folder's names are noted. A second test puts the demo ROM maker through two
 * links of the same sort.
 */
#include "tests/cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A symbolic link as the file a command makes anew and writes whole: refused,
// whatever it leads to, and left as it is with what it names.
namespace clitest {
namespace {

namespace fs = std::filesystem;

// The arguments are built by a function because the ROM and link paths are known only once a
// pairing's folder exists.
struct OutputCommand {
    std::string name;
    std::string extension;  // of OUT, so that the command writes its own format
    std::function<std::vector<std::string>(const std::string& rom, const std::string& out)> arguments;
    // For diff, 1 is already the status of two ROMs that differ, as the setup run below expects,
    // so its refusal is told apart by 2.
    int refusedStatus;
};

struct LinkKind {
    std::string name;
    std::string says;  // what the link says, relative to its folder
    // Picks the wording of the expected refusal, which adds that the target does not exist.
    bool dangling;
};

TEST(OutputLink, EveryCommandRefusesALinkAsItsOutputAndLeavesItAndWhatItNames)
{
    const std::vector<OutputCommand> commands = {
        {"export", ".png", [](const std::string& rom, const std::string& out) {
             return std::vector<std::string>{"export", rom, "3", out};
         }, 1},
        {"sheet", ".png", [](const std::string& rom, const std::string& out) {
             return std::vector<std::string>{"sheet", rom, out};
         }, 1},
        {"preview", ".gif", [](const std::string& rom, const std::string& out) {
             return std::vector<std::string>{"preview", rom, "3", out};
         }, 1},
        {"palette --out", ".gpl", [](const std::string& rom, const std::string& out) {
             return std::vector<std::string>{"palette", rom, "0x100", "--out", out};
         }, 1},
        {"apply", ".gbc", [](const std::string& rom, const std::string& out) {
             // The patch lies beside the ROM, so its path comes from the ROM's folder; other.gbc
             // is found the same way for diff.
             return std::vector<std::string>{"apply", rom, fs::path(rom).parent_path() / "edit.ips", out};
         }, 1},
        {"diff --ips", ".ips", [](const std::string& rom, const std::string& out) {
             return std::vector<std::string>{"diff", rom, fs::path(rom).parent_path() / "other.gbc", "--ips", out};
         }, 2},
        {"diff --bps", ".bps", [](const std::string& rom, const std::string& out) {
             return std::vector<std::string>{"diff", rom, fs::path(rom).parent_path() / "other.gbc", "--bps", out};
         }, 2},
    };
    const std::vector<LinkKind> kinds = {
        {"a link to another ROM", "other.gbc", false},
        {"a link to the ROM being read", "rom.gbc", false},
        {"a dangling link", "missing.out", true},
        {"a link to a folder", "folder", false},
    };
    // The two ROMs differ in one byte, since XOR with 0xFF changes whatever value was there. That
    // gives diff a difference to write and apply a patch to read.
    const Bytes rom = patternBytes(kFullRomSize, 3);
    Bytes other = rom;
    other[0x0C0000] ^= 0xFF;

    for (const OutputCommand& command : commands) {
        for (const LinkKind& kind : kinds) {
            SCOPED_TRACE(command.name + ", " + kind.name);
            const TempDir dir;
            writeFile(dir.file("rom.gbc"), rom);
            writeFile(dir.file("other.gbc"), other);
            fs::create_directory(dir.file("folder"));
            const ToolRun patch = runSprite({"diff", dir.file("rom.gbc"), dir.file("other.gbc"), "--ips", dir.file("edit.ips")});
            ASSERT_EQ(patch.exitCode, 1) << patch.err;
            const Bytes patchBytes = readFile(dir.file("edit.ips"));
            // Taken before the link is made, which is why the link's own name has to be erased
            // from the later list.
            const std::vector<std::string> before = testsupport::folderNames(dir.path());

            const std::string link = dir.file("out" + command.extension);
            // The link stores this text as it stands, so the refusal can be expected to quote
            // "other.gbc" and not a full path.
            fs::create_symlink(kind.says, link);
            const ToolRun run = runSprite(command.arguments(dir.file("rom.gbc"), link));
            EXPECT_EQ(run.exitCode, command.refusedStatus);
            EXPECT_EQ(run.out, "");
            const std::string refusal = "brimvale-sprite: \"" + link + "\" is a symbolic link (to \"" + kind.says + "\"" +
                                        (kind.dangling ? ", which does not exist); " : "); ") +
                                        "nothing is written through a link";
            // Searching backwards from position 0 can match only there, so the message has to
            // begin with the refusal.
            EXPECT_EQ(run.err.rfind(refusal, 0), 0u) << run.err;

            // This reads the link itself without following it, so a command that replaced the link
            // with a plain file fails here.
            EXPECT_EQ(fs::read_symlink(link), kind.says);
            EXPECT_EQ(readFile(dir.file("rom.gbc")), rom);
            EXPECT_EQ(readFile(dir.file("other.gbc")), other);
            EXPECT_EQ(readFile(dir.file("edit.ips")), patchBytes);
            EXPECT_TRUE(fs::is_empty(dir.file("folder")));
            std::vector<std::string> after = testsupport::folderNames(dir.path());
            std::erase(after, "out" + command.extension);
            EXPECT_EQ(after, before) << "a file was made, or a temporary file left";
        }
    }
}

// The demo ROM maker follows the same rule for the ROM it writes.
TEST(OutputLink, TheDemoRomMakerRefusesALinkAsItsOutput)
{
    const TempDir dir;
    const Bytes kept = patternBytes(100, 5);
    writeFile(dir.file("kept.gbc"), kept);
    for (const std::string& says : {std::string("kept.gbc"), std::string("missing.gbc")}) {
        SCOPED_TRACE(says);
        // Both passes share one folder, so the link's name includes its target to keep the second
        // link from colliding with the first.
        const std::string link = dir.file("demo-" + says);
        fs::create_symlink(says, link);
        const ToolRun run = runProgram(BRIMVALE_MAKE_DEMO_ROM, {link});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("\"" + link + "\" is a symbolic link (to \"" + says + "\""), std::string::npos) << run.err;
        EXPECT_EQ(fs::read_symlink(link), says);
    }
    EXPECT_EQ(readFile(dir.file("kept.gbc")), kept);
    // The dangling link's target must not have come into being through the link.
    EXPECT_FALSE(fs::exists(dir.file("missing.gbc")));
}

}  // namespace
}  // namespace clitest
