#include "cli/CommandTable.h"
#include "tests/cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace clitest {
namespace {

// One "$" line of the README's examples and the lines shown below it.
struct Step {
    std::size_t lineNumber = 0;
    std::string command;
    std::vector<std::string> shown;
};

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// Every "$" line inside a fenced block, in order, with the lines after it up
// to the next "$" line or the end of the block.
std::vector<Step> transcript(const std::vector<std::string>& readme)
{
    std::vector<Step> steps;
    bool fenced = false;
    bool open = false;
    for (std::size_t i = 0; i < readme.size(); ++i) {
        const std::string& line = readme[i];
        if (line.rfind("```", 0) == 0) {
            fenced = !fenced;
            open = false;
        } else if (fenced && line.rfind("$ ", 0) == 0) {
            steps.push_back({i + 1, line.substr(2), {}});
            open = true;
        } else if (open) {
            steps.back().shown.push_back(line);
        }
    }
    return steps;
}

// Whether the lines printed are the lines shown, where a shown line "..."
// stands for any number of printed lines, none included.
bool matches(const std::vector<std::string>& printed, std::size_t p, const std::vector<std::string>& shown,
             std::size_t s)
{
    if (s == shown.size()) return p == printed.size();
    if (shown[s] == "...") {
        for (std::size_t skip = p; skip <= printed.size(); ++skip) {
            if (matches(printed, skip, shown, s + 1)) return true;
        }
        return false;
    }
    return p < printed.size() && printed[p] == shown[s] && matches(printed, p + 1, shown, s + 1);
}

std::string joined(const std::vector<std::string>& text)
{
    std::string result;
    for (const std::string& line : text) result += "    " + line + "\n";
    return result.empty() ? "    (nothing)\n" : result;
}

std::string readText(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The README's examples are one transcript: each "$" line, run in order by
// the shell in an empty folder with the built programs first on PATH,
// prints what the README shows below it, standard output and standard
// error together as a terminal shows them. The first line that prints
// anything else fails the test, since the lines after it build on it.
TEST(ReadmeTranscript, EveryExampleLinePrintsWhatTheReadmeShows)
{
    const std::vector<Step> steps = transcript(lines(readText(BRIMVALE_README)));
    ASSERT_FALSE(steps.empty()) << "the README shows no \"$\" line";

    const std::string programs = std::filesystem::path(BRIMVALE_SPRITE).parent_path().string() + ":" +
                                 std::filesystem::path(BRIMVALE_MAKE_DEMO_ROM).parent_path().string();
    const TempDir dir;
    for (const Step& step : steps) {
        const ToolRun run = runProgram(
            "/bin/sh", {"-c", "cd -- \"$1\" && PATH=\"$2:$PATH\" && export PATH && exec 2>&1 </dev/null && eval \"$3\"",
                        "sh", dir.path().string(), programs, step.command});
        const std::vector<std::string> printed = lines(run.out);
        if (!matches(printed, 0, step.shown, 0)) {
            FAIL() << "README.md line " << step.lineNumber << ": $ " << step.command << "\nprints\n"
                   << joined(printed) << "but the README shows\n" << joined(step.shown);
        }
    }

    // Every command of the tool is seen at work.
    for (const cli::Command* command : cli::commandTable()) {
        const std::string name = "brimvale-sprite " + std::string(command->name) + " ";
        const bool shown = std::any_of(steps.begin(), steps.end(), [&](const Step& step) {
            return (step.command + " ").find(name) != std::string::npos;
        });
        EXPECT_TRUE(shown) << "no README example runs " << command->name;
    }
}

}  // namespace
}  // namespace clitest
