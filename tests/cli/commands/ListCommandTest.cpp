/*
 * Runs list and checks its output as tab-separated text: first the shape of every line, then six
 * complete lines from across the table. The line count is asserted before any line is looked up by
 * index, because the lookups reach index 67. A second test sends the output to a device that
 * accepts no data.
 */
#include "tests/cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace clitest {
namespace {

// getline yields no empty part after a final separator, so text ending in a newline gives one part
// per line. An empty field between two separators is kept.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) {
        result.push_back(part);
    }
    return result;
}

TEST(ListCommand, PrintsOneLinePerEntryWithIndexOffsetAndLabel)
{
    const ToolRun run = runSprite({"list"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out.back(), '\n');

    const std::vector<std::string> printed = split(run.out, '\n');
    ASSERT_EQ(printed.size(), 68u);
    for (std::size_t i = 0; i < printed.size(); ++i) {
        const std::vector<std::string> fields = split(printed[i], '\t');
        ASSERT_EQ(fields.size(), 3u) << printed[i];
        EXPECT_EQ(fields[0], std::to_string(i));
        EXPECT_EQ(fields[1].size(), 8u) << printed[i];
        EXPECT_EQ(fields[1].rfind("0x", 0), 0u) << printed[i];
        // The search starts at 2 to pass over the "0x"; with the length of 8 this leaves exactly
        // six upper-case hex digits.
        EXPECT_EQ(fields[1].find_first_not_of("0123456789ABCDEF", 2), std::string::npos) << printed[i];
        EXPECT_EQ(fields[2].rfind(std::to_string(i) + "-", 0), 0u) << "the label begins with its own index";
    }

    const std::vector<std::pair<std::size_t, std::string>> known = {
        {0, "0\t0x0C0000\t0-Hero Walking"},
        {2, "2\t0x0C03C0\t2-Rival"},
        {24, "24\t0x0C2700\t24-Boy"},
        {41, "41\t0x0C4980\t41-Surfing Zibb"},
        {54, "54\t0x0C5F40\t54-Boy ? Jorrin"},
        {67, "67\t0x0C7680\t67-Note(1)"},
    };
    for (const auto& [index, line] : known) {
        EXPECT_EQ(printed[index], line);
    }
}

TEST(ListCommand, OutputThatCannotBeWrittenIsAnError)
{
    // On Linux /dev/full opens normally, but writes to it fail for lack of space.
    if (!fileExists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full on this system";
    }
    const ToolRun run = runSprite({"list"}, "/dev/full");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("standard output could not be written"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace clitest
