#pragma once

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program with the arguments, as a script would. Its standard output
// goes to stdoutPath when given, else it is caught and returned; its
// standard error is always caught. What is caught lies in a folder of its
// own, apart from the folders the tests look into.
ToolRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::optional<std::string>& stdoutPath = {});

}  // namespace testsupport
