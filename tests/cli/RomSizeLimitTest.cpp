/*
 * Checks that the size limit on ROM images is enforced the same way by the commands listed here.
 * One test first exports valid images, a folder and a small patch from a good ROM, so that the
 * oversized file is what remains to refuse. It then runs a table of command lines, making the
 * oversized file afresh for each. After each run it checks the exit status, the message, an
 * unchanged ROM and the absence of output files.
 */
#include "tests/cli/commands/DemoRom.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace clitest {
namespace {

// One byte over the limit, 16777217, so an off-by-one comparison in the tool would let it through.
constexpr off_t kTooLarge = 16 * 1024 * 1024 + 1;

// One row of the table: a command line, and what must be true once it has been refused.
struct LimitCase {
    std::string name;
    std::vector<std::string> arguments;
    std::vector<std::string> outputs;  // what the command would make
    // Rows that leave this out expect 1; the diff rows set it to 2.
    int exitCode = 1;
};

// Every command that reads a ROM refuses one of 16 MiB and a byte before it
// reads or writes anything, in the same words, whichever of its ROMs it is.
TEST(RomSizeLimit, EveryCommandRefusesARomLargerThan16MiBAndLeavesItAlone)
{
    const TempDir dir;
    const std::string good = demoRom(dir);
    const std::string image = dir.file("sprite.png");
    ASSERT_EQ(runSprite({"export", good, "3", image}).exitCode, 0);
    const std::string frame = dir.file("frame.png");
    ASSERT_EQ(runSprite({"export", good, "3", frame, "--frame", "2"}).exitCode, 0);
    const std::string art = dir.file("art");
    ASSERT_EQ(runSprite({"export-all", good, art}).exitCode, 0);
    // A patch with no records, only its opening and closing marks, so apply gets a well-formed
    // patch beside the oversized source.
    const std::string patch = dir.file("empty.ips");
    writeFile(patch, {'P', 'A', 'T', 'C', 'H', 'E', 'O', 'F'});

    const std::string big = dir.file("big.gbc");
    // Both numbers are written out: 16777217 is kTooLarge and 16777216 is 16 * 1024 * 1024, so
    // this text must change along with the constant.
    const std::string refusal =
        '"' + big + "\" holds 16777217 bytes, more than the 16777216 that are read as a ROM image.";
    const auto at = [&dir](const std::string& name) { return dir.file(name); };
    // An empty output list means there is no new path to look for; for the in-place commands the
    // size and time checks on the ROM do the work.
    const std::vector<LimitCase> cases = {
        {"export", {"export", big, "3", at("out.png")}, {at("out.png")}},
        {"export a frame", {"export", big, "3", at("out.png"), "--frame", "1"}, {at("out.png")}},
        {"export with a palette from the ROM", {"export", big, "3", at("out.png"), "--palette", "rom:0x100"}, {at("out.png")}},
        {"import in place", {"import", big, "3", image}, {}},
        {"import a frame in place", {"import", big, "3", frame, "--frame", "2"}, {}},
        {"import with a palette from the ROM", {"import", big, "3", image, "--palette", "rom:0x100"}, {}},
        {"import --fix-checksum", {"import", big, "3", image, "--fix-checksum"}, {}},
        {"info", {"info", big}, {}},
        {"info --json", {"info", "--json", big}, {}},
        {"export-all", {"export-all", big, at("folder")}, {at("folder")}},
        {"import-all", {"import-all", big, art}, {}},
        {"import-all --fix-checksum", {"import-all", big, art, "--fix-checksum"}, {}},
        {"fix-checksum", {"fix-checksum", big}, {}},
        {"sheet", {"sheet", big, at("sheet.png")}, {at("sheet.png")}},
        {"preview", {"preview", big, "3", at("out.gif")}, {at("out.gif")}},
        {"preview with a palette from the ROM", {"preview", big, "3", at("out.gif"), "--palette", "rom:0x100"}, {at("out.gif")}},
        {"palette", {"palette", big, "0x100"}, {}},
        {"palette --out", {"palette", big, "0x100", "--out", at("colours.gpl")}, {at("colours.gpl")}},
        // diff's exit status for trouble is 2, as cmp's is; 1 says the ROMs differ.
        {"diff, the first ROM", {"diff", big, good}, {}, 2},
        {"diff, the second ROM", {"diff", good, big}, {}, 2},
        {"diff --ips", {"diff", good, big, "--ips", at("out.ips")}, {at("out.ips")}, 2},
        {"diff --bps", {"diff", big, good, "--bps", at("out.bps")}, {at("out.bps")}, 2},
        {"apply's source", {"apply", big, patch, at("out.gbc")}, {at("out.gbc")}},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A sparse file costs no disk; its time of change is set far back,
        // so that any write would show.
        const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // Grows the file just emptied to the full size without writing data, so each case starts
        // from the same ROM whatever the last one did.
        ASSERT_EQ(::ftruncate(fd, kTooLarge), 0);
        // The first entry is the access time, the second the modification time. They are set after
        // ftruncate, which would otherwise put the current time back.
        const struct timespec stamp[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        ASSERT_EQ(::futimens(fd, stamp), 0);
        ASSERT_EQ(::close(fd), 0);

        const ToolRun run = runSprite(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // A palette read from the ROM names the option before it.
        EXPECT_EQ(run.err.rfind("brimvale-sprite: ", 0), 0u) << run.err;
        // Searched for rather than compared whole, since other words may stand before the refusal.
        EXPECT_NE(run.err.find(refusal), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");

        struct stat after {};
        ASSERT_EQ(::stat(big.c_str(), &after), 0);
        EXPECT_EQ(after.st_size, kTooLarge);
        EXPECT_EQ(after.st_mtim.tv_sec, stamp[1].tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, 0);
        // Cases share names such as out.png, so a file wrongly made by one case also fails later
        // cases that list it.
        for (const std::string& output : c.outputs) {
            EXPECT_FALSE(fileExists(output)) << output;
        }
    }
}

}  // namespace
}  // namespace clitest
