#pragma once

#include "tests/cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

// What the tests of export-all and import-all share: a file's time of last
// change, a pixel of a folder image changed, a line added to a manifest, the
// flushes and renames of a run.
namespace clitest {

inline std::filesystem::file_time_type modified(const std::string& path)
{
    std::error_code error;
    const std::filesystem::file_time_type time = std::filesystem::last_write_time(path, error);
    EXPECT_FALSE(error) << path << ": " << error.message();
    return time;
}

// Gives pixel (x, y) of a folder image another colour index, and says which.
inline int changePixel(const std::string& image, int x, int y)
{
    IndexGrid grid = readIndices(image);
    int& index = grid.indices[static_cast<std::size_t>(y * grid.width + x)];
    index = (index + 1) % 4;
    savePng(paletteImage(grid, displayColours()), image);
    return index;
}

// Whether strace is there and may trace here; a test that needs it skips
// without.
inline bool canTrace()
{
    const std::string strace = BRIMVALE_STRACE;
    return !strace.empty() && runProgram(strace, {"-o", "/dev/null", "true"}).exitCode == 0;
}

// The environment setting for a traced run of the tool: LeakSanitizer cannot
// work under ptrace and would fail the run at its end, with lines of its own
// on standard error; the sanitizer build checks leaks in every run that is
// not traced.
inline std::string noLeakCheck()
{
    const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
    return "ASAN_OPTIONS=" + (sanitizerOptions == nullptr ? std::string() : sanitizerOptions + std::string(":")) +
           "detect_leaks=0";
}

// A run of the tool under strace with straceOptions (the faults it injects).
inline ToolRun runTraced(const std::vector<std::string>& straceOptions, const std::vector<std::string>& arguments)
{
    std::vector<std::string> traced = {"-f", "-o", "/dev/null", "-E", noLeakCheck()};
    traced.insert(traced.end(), straceOptions.begin(), straceOptions.end());
    traced.push_back(BRIMVALE_SPRITE);
    traced.insert(traced.end(), arguments.begin(), arguments.end());
    return runProgram(BRIMVALE_STRACE, traced);
}

// The fsync and rename calls of a run of the tool, in order, as 'f' and 'r';
// nullopt where strace cannot trace.
inline std::optional<std::string> flushesAndRenames(const std::vector<std::string>& arguments,
                                                    const std::string& tracePath)
{
    if (!canTrace()) {
        return std::nullopt;
    }
    std::vector<std::string> traced = {"-f", "-o", tracePath, "-E", noLeakCheck(), "-e", "trace=fsync,rename",
                                       BRIMVALE_SPRITE};
    traced.insert(traced.end(), arguments.begin(), arguments.end());
    const ToolRun run = runProgram(BRIMVALE_STRACE, traced);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::ifstream trace(tracePath);
    std::string calls;
    for (std::string line; std::getline(trace, line);) {
        if (line.find("fsync(") != std::string::npos) {
            calls += 'f';
        } else if (line.find("rename(") != std::string::npos) {
            calls += 'r';
        }
    }
    return calls;
}

inline void appendLine(const std::string& path, const std::string& line)
{
    std::ofstream(path, std::ios::app) << line << '\n';
}

}  // namespace clitest
