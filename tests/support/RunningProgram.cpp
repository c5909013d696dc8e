/*
 * Starts a program with its output and error on two pipes and lets a test read lines, send signals
 * and ask for the exit status while it runs. Both line readers go through lineOf, which keeps what
 * it has read beyond a line in the stream's pending text. pid_ and status_ together say whether
 * there is still a process to signal or reap.
 */
#include "tests/support/RunningProgram.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace testsupport {

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    int output[2] = {-1, -1};
    int error[2] = {-1, -1};
    // O_CLOEXEC keeps the pipes' own descriptors out of the program; the copies that dup2 makes as
    // 1 and 2 do not carry the flag.
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(error, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot make the pipes for " << program;
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, error[1], 2);

    std::string name = program;
    std::vector<std::string> words = arguments;
    std::vector<char*> argv = {name.data()};
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    // The parent's write ends must be closed below, or a read would never see the end of the
    // stream once the program has gone.
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    ::close(error[1]);
    output_.fd = output[0];
    error_.fd = error[0];
    if (spawned != 0) {
        // After a failed start the value of pid_ is unspecified; -1 makes the pid_ > 0 checks skip
        // it.
        pid_ = -1;
        ADD_FAILURE() << "cannot start " << program;
    }
}

RunningProgram::~RunningProgram()
{
    // Once status_ is set the process has been reaped, and its number may belong to another one.
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    ::close(output_.fd);
    ::close(error_.fd);
}

std::optional<std::string> RunningProgram::lineOf(Stream& stream, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        // One read can bring several lines: after "a\nb\nc" this call returns "a", the next
        // returns "b" without touching the pipe, and "c" stays pending until its newline comes.
        if (const std::size_t end = stream.pending.find('\n'); end != std::string::npos) {
            std::string line = stream.pending.substr(0, end);
            stream.pending.erase(0, end + 1);
            return line;
        }
        // Rounded up, so that 0.4 ms left waits 1 ms instead of counting as 0 and giving up early.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd ready = {stream.fd, POLLIN, 0};
        if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) == 0) {
            return std::nullopt;
        }
        char buffer[4096];
        const ssize_t length = ::read(stream.fd, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR) {
            continue;
        }
        if (length <= 0) {
            return std::nullopt;
        }
        stream.pending.append(buffer, static_cast<std::size_t>(length));
    }
}

std::optional<std::string> RunningProgram::outputLine(std::chrono::milliseconds wait)
{
    return lineOf(output_, wait);
}

std::optional<std::string> RunningProgram::errorLine(std::chrono::milliseconds wait)
{
    return lineOf(error_, wait);
}

void RunningProgram::sendSignal(int signal) const
{
    if (pid_ > 0 && !status_) {
        ::kill(pid_, signal);
    }
}

std::optional<int> RunningProgram::exitStatus(std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // The process is looked at before the deadline is, so a wait of 0 still checks once. Death by
    // SIGKILL (9) gives 137, and later calls return the kept status without another waitpid.
    while (!status_ && pid_ > 0) {
        int status = 0;
        const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        } else if (std::chrono::steady_clock::now() >= deadline) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return status_;
}

}  // namespace testsupport
