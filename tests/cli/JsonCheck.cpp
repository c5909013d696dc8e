/*
 * Saves the text as out.json in the given folder and turns json.tool's exit code into an empty
 * string or a report.
 */
#include "tests/cli/JsonCheck.h"

namespace clitest {

std::string jsonProblem(const TempDir& dir, const std::string& text)
{
    const std::string path = dir.file("out.json");
    writeFile(path, Bytes(text.begin(), text.end()));
    const ToolRun check = runProgram("/usr/bin/python3", {"-m", "json.tool", path});
    return check.exitCode == 0 ? std::string() : check.err + text;
}

}  // namespace clitest
