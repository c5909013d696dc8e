#include "tests/cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace clitest {
namespace {

struct StatusCase {
    std::vector<std::string> arguments;
    int exitCode;
    std::string out;  // help: expected at the start of standard output
    std::string err;  // wrong usage: expected somewhere in standard error
};

// Help goes to standard output with status 0; wrong usage to standard error
// with status 2, before any file is looked at.
TEST(ExitStatus, HelpAndWrongUsage)
{
    const std::vector<StatusCase> cases = {
        {{"--help"}, 0, "Usage: brimvale-sprite COMMAND", ""},
        {{"list", "--help"}, 0, "Usage: brimvale-sprite list [--json]\n", ""},
        {{"export", "--help"}, 0, "Usage: brimvale-sprite export ROM SPRITE OUT.png [--frame K]", ""},
        {{"import", "--help"}, 0, "Usage: brimvale-sprite import ROM SPRITE IN.png [--frame K]", ""},
        {{}, 2, "", "brimvale-sprite: a command is needed"},
        {{"draw"}, 2, "", "unknown command \"draw\""},
        {{"export", "missing.gbc", "68", "out.png"}, 2, "", "SPRITE must be a catalogue index from 0 to 67"},
        {{"import", "missing.gbc", "0", "in.png", "--frame", "6"}, 2, "", "--frame must be a frame number from 0 to 5"},
        {{"import", "missing.gbc", "0"}, 2, "", "import needs ROM, SPRITE and IN.png"},
        {{"palette", "missing.gbc", "$1F2A0"}, 2, "", "OFFSET must be a byte offset from 0 to 9223372036854775807"},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const ToolRun run = runSprite(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (c.exitCode == 0) {
            EXPECT_EQ(run.out.substr(0, c.out.size()), c.out);
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(run.out, "");
            EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("--help"), std::string::npos) << "points to the help: " << run.err;
        }
    }
}

// An argument reaches the tool as the caller gave it, whatever its letters:
// the unknown command's message shows it back between quotes. On Windows
// the command line is one text that the caller quotes and the tool splits,
// where a space, a quote or backslashes before a quote could shift it.
TEST(ExitStatus, EveryArgumentReachesTheToolAsGiven)
{
    for (const std::string word : {"two words", "a\"quote", "back\\slash", "ends in a backslash\\",
                                   "\\\"", "\\\\\" x", "", "\u00e9t\u00e9 \u540d\u524d"}) {
        SCOPED_TRACE(word);
        const ToolRun run = runSprite({word, "second word"});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.rfind("brimvale-sprite: unknown command \"" + word + "\";", 0), 0U) << run.err;
    }
}

// Standard output fails (a full disk) after the command's write went in:
// the status says an error (2 for diff, whose 1 would mean "they differ"),
// and the message says what the files now hold.
TEST(ExitStatus, AFailedStandardOutputAfterAWriteSaysWhatWasWritten)
{
    // Writes to /dev/full fail as on a full disk; systems without that device skip the test.
    if (!fileExists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full on this system";
    }
    TempDir dir;
    const std::string rom = dir.file("rom.gbc");
    writeFile(rom, patternBytes(kFullRomSize, 5));
    const std::string other = dir.file("other.gbc");
    writeFile(other, patternBytes(kFullRomSize, 6));
    const std::string art = dir.file("art");
    const std::string patch = dir.file("p.ips");
    // Status 1 means that the files differ. The patch has to be made now, while rom is unchanged,
    // since the last case applies it.
    ASSERT_EQ(runSprite({"diff", rom, other, "--ips", patch}).exitCode, 1);
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string written;
    };
    // Order matters: export-all fills the art folder from other, the first import-all then changes
    // all 68 * 6 = 408 frames of rom, and the second finds nothing left to change.
    const std::vector<Case> cases = {
        {{"diff", rom, rom, "--json"}, 2, ""},
        {{"diff", rom, other}, 2, ""},
        {{"diff", rom, other, "--ips", dir.file("q.ips")}, 2, " The patch \"" + dir.file("q.ips") + "\" was written."},
        {{"export-all", other, art}, 1, " 68 images and manifest.txt were written to \"" + art + "\"."},
        {{"import-all", rom, art}, 1, " \"" + rom + "\" was written: 408 frames changed."},
        {{"import-all", rom, art}, 1, " Nothing was written to \"" + rom + "\"."},
        {{"fix-checksum", rom}, 1, " \"" + rom + "\" was written: both checksums are right."},
        {{"import", rom, "3", art + "/04-jorrin.png", "--fix-checksum"}, 1,
         " \"" + rom + "\" was written: the new frames and the checksums they call for."},
        {{"apply", rom, patch, dir.file("out.gbc")}, 1,
         " \"" + dir.file("out.gbc") + "\" was written: the patched ROM, 817152 bytes."},
    };
    for (const Case& c : cases) {
        // The position tells apart cases that share a command, such as the two import-all runs.
        SCOPED_TRACE(c.arguments[0] + " " + std::to_string(&c - cases.data()));
        const ToolRun run = runSprite(c.arguments, "/dev/full");
        EXPECT_EQ(run.exitCode, c.exitCode);
        // The whole message is compared, so a command that wrote no file must add nothing after
        // the first sentence.
        EXPECT_EQ(run.err, "brimvale-sprite: standard output could not be written." + c.written + "\n");
    }
    // The cases above have changed rom since the patch was made, so this holds only if the patch
    // covers every byte where rom now departs from other.
    EXPECT_EQ(readFile(dir.file("out.gbc")), readFile(other));
}

}  // namespace
}  // namespace clitest
