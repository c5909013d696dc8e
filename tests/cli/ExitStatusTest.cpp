#include "CliTestSupport.h"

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
        {{"import", "missing.gbc", "0", "in.png", "--frame", "6"}, 2, "", "K must be a frame number from 0 to 5"},
        {{"import", "missing.gbc", "0"}, 2, "", "import needs ROM, SPRITE and IN.png"},
        {{"palette", "missing.gbc", "$1F2A0"}, 2, "", "OFFSET must be a byte offset in decimal or 0x and hexadecimal"},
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

}  // namespace
}  // namespace clitest
