/*
 * Starts a program with posix_spawn, waits for it to end and gives back its exit code with the
 * text it printed. The streams go to files rather than pipes, so a program that prints a lot
 * cannot block on a full pipe while the caller sits in waitpid. The caught files are read after
 * the wait, before their folder goes at the return.
 */
#include "tests/support/ProgramRun.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace testsupport {

namespace {

std::string readText(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

ToolRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::optional<std::string>& stdoutPath)
{
    const TempDir logs;
    const std::string outPath = stdoutPath.value_or(logs.file("stdout.txt"));
    const std::string errPath = logs.file("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    std::string name = program;
    std::vector<std::string> words = arguments;
    // The pointers lead into name and words, so neither may change before posix_spawn returns.
    std::vector<char*> argv = {name.data()};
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
    // A program ended by a signal leaves exitCode at -1, which no normal exit can give (0 to 255).
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    if (!stdoutPath) {
        run.out = readText(outPath);
    }
    run.err = readText(errPath);
    return run;
}

}  // namespace testsupport
