#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// How long a test waits for a line or an exit that should come at once; a
// loaded machine stays well inside it, and a test that hangs ends with it.
constexpr std::chrono::milliseconds kPromptWait{10000};

// A program left running while a test acts on it: its standard output and
// standard error are read line by line as it prints them, every wait with a
// bound. Killed and reaped when the object goes, if it still runs.
class RunningProgram {
public:
    RunningProgram(const std::string& program, const std::vector<std::string>& arguments);
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    ~RunningProgram();

    // The next line printed (without its line end), or nullopt when none came
    // within wait or the stream ended.
    std::optional<std::string> outputLine(std::chrono::milliseconds wait = kPromptWait);
    std::optional<std::string> errorLine(std::chrono::milliseconds wait = kPromptWait);

    void sendSignal(int signal) const;

    // The exit status once the program ended within wait, or, ended by a
    // signal, 128 and its number, as a shell shows it; nullopt while it runs.
    std::optional<int> exitStatus(std::chrono::milliseconds wait = kPromptWait);

private:
    struct Stream {
        int fd = -1;
        std::string pending;
    };
    static std::optional<std::string> lineOf(Stream& stream, std::chrono::milliseconds wait);

    pid_t pid_ = -1;
    std::optional<int> status_;
    Stream output_;
    Stream error_;
};

}  // namespace testsupport
