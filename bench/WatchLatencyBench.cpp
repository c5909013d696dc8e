// How long a save takes to reach the ROM under `watch`: from the rename of a
// saved image into the watched folder to the rename of the new ROM into its
// place, each seen where it happens (the clock read right after the image's
// rename; the ROM's rename seen by inotify on the ROM's folder). The saves
// alternate between two pictures of sprite 9, so each one changes six
// frames. Prints the median and spread against the settle time that
// `watch --help` states, and beside them import-all of the same change run
// as a process of its own, the job a round does.
//
//   brimvale-bench-watch BRIMVALE_SPRITE DEMO_ROM [SAVES]   (default 50 saves)

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<char>;

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "brimvale-bench-watch: %s\n", what.c_str());
    std::exit(1);
}

Bytes readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) fail("cannot write " + path);
}

// Starts the program; its standard output goes to a pipe when output is
// given, else to /dev/null.
pid_t start(std::vector<std::string> arguments, int* output)
{
    int pipeEnds[2] = {-1, -1};
    if (output != nullptr && ::pipe2(pipeEnds, O_CLOEXEC) != 0) fail("cannot make a pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output != nullptr) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    std::vector<char*> argv;
    for (std::string& word : arguments) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) fail("cannot start " + arguments[0]);
    posix_spawn_file_actions_destroy(&actions);
    if (output != nullptr) {
        ::close(pipeEnds[1]);
        *output = pipeEnds[0];
    }
    return pid;
}

int finish(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The next line the program prints, waiting at most ten seconds.
std::string lineFrom(int fd, std::string& pending)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (pending.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd ready = {fd, POLLIN, 0};
        if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0) fail("watch printed no line in 10 s");
        char buffer[4096];
        const ssize_t length = ::read(fd, buffer, sizeof buffer);
        if (length <= 0) fail("watch ended");
        pending.append(buffer, static_cast<std::size_t>(length));
    }
    const std::size_t end = pending.find('\n');
    std::string line = pending.substr(0, end);
    pending.erase(0, end + 1);
    return line;
}

// Waits for the file called name to be renamed into the folder the inotify
// descriptor watches.
void awaitRenameTo(int inotify, const std::string& name)
{
    alignas(inotify_event) char buffer[4096];
    while (true) {
        pollfd ready = {inotify, POLLIN, 0};
        if (::poll(&ready, 1, 10000) <= 0) fail("the ROM was not renamed into place in 10 s");
        const ssize_t length = ::read(inotify, buffer, sizeof buffer);
        for (ssize_t at = 0; at < length;) {
            inotify_event event{};
            std::memcpy(&event, buffer + at, sizeof event);
            const char* eventName = buffer + at + sizeof event;
            at += static_cast<ssize_t>(sizeof event + event.len);
            if ((event.mask & IN_MOVED_TO) != 0 && event.len > 0 && name == eventName) return;
        }
    }
}

// The settle time that watch's help states ("has changed for 100 ms").
std::optional<long> settleTime(const std::string& tool)
{
    int output = -1;
    const pid_t pid = start({tool, "watch", "--help"}, &output);
    std::string help;
    char buffer[4096];
    for (ssize_t length; (length = ::read(output, buffer, sizeof buffer)) > 0;) help.append(buffer, length);
    ::close(output);
    finish(pid);
    for (std::size_t at = 0; (at = help.find("changed for", at)) != std::string::npos; ++at) {
        const std::size_t number = help.find_first_not_of(" \n", at + std::strlen("changed for"));
        char* end = nullptr;
        const long value = std::strtol(help.c_str() + number, &end, 10);
        if (end != help.c_str() + number && std::strncmp(end, " ms", 3) == 0) return value;
    }
    return std::nullopt;
}

struct Spread {
    double median, low, high, tenth, ninetieth;
};

Spread spreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto at = [&values](double share) {
        return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5)];
    };
    return {at(0.5), values.front(), values.back(), at(0.1), at(0.9)};
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: brimvale-bench-watch BRIMVALE_SPRITE DEMO_ROM [SAVES]\n");
        return 2;
    }
    const std::string tool = argv[1];
    const std::string rom = std::filesystem::absolute(argv[2]).string();
    const int saves = argc == 4 ? std::atoi(argv[3]) : 50;
    if (saves < 1) fail("SAVES must be a whole number from 1");
    const std::filesystem::path folder = std::filesystem::path(rom).parent_path();
    const std::string art = (folder / "art").string();
    const std::string punk = art + "/09-punk.png";
    const std::string saving = punk + ".saving";

    if (finish(start({tool, "export-all", rom, art}, nullptr)) != 0) fail("export-all failed");
    if (finish(start({tool, "export", rom, "12", (folder / "girl.png").string()}, nullptr)) != 0) {
        fail("export failed");
    }
    const Bytes pictures[2] = {readBytes((folder / "girl.png").string()), readBytes(punk)};
    const std::optional<long> settle = settleTime(tool);
    if (!settle) fail("watch --help states no settle time");

    const int inotify = ::inotify_init1(IN_CLOEXEC);
    if (inotify < 0 || ::inotify_add_watch(inotify, folder.c_str(), IN_MOVED_TO) < 0) fail("cannot watch the ROM");
    int output = -1;
    std::string pending;
    const pid_t watch = start({tool, "watch", rom, art}, &output);
    if (lineFrom(output, pending) != "Nothing changed.") fail("watch's first round changed the ROM");

    std::vector<double> latencies;
    for (int save = 0; save < saves; ++save) {
        writeBytes(saving, pictures[save % 2]);
        if (std::rename(saving.c_str(), punk.c_str()) != 0) fail("cannot rename the saved image");
        const Clock::time_point renamed = Clock::now();
        awaitRenameTo(inotify, std::filesystem::path(rom).filename().string());
        latencies.push_back(millisecondsSince(renamed));
        const std::string line = lineFrom(output, pending);
        if (line.find("9-Punk") == std::string::npos) fail("watch printed \"" + line + "\"");
    }
    ::kill(watch, SIGTERM);
    if (finish(watch) != 0) fail("watch did not end with status 0 on SIGTERM");

    // The job of one round, as a process of its own.
    std::vector<double> jobs;
    for (int run = 0; run < std::min(saves, 21); ++run) {
        writeBytes(punk, pictures[run % 2]);
        const Clock::time_point started = Clock::now();
        if (finish(start({tool, "import-all", rom, art}, nullptr)) != 0) fail("import-all failed");
        jobs.push_back(millisecondsSince(started));
    }

    const Spread latency = spreadOf(latencies);
    const Spread job = spreadOf(jobs);
    std::printf("%d saves by rename of a 16x96 PNG into a folder of %d, each changing 6 frames of the ROM\n", saves, 68);
    std::printf("settle time (watch --help)          %6ld ms\n", *settle);
    std::printf("image renamed -> ROM renamed        median %7.1f ms  (10%% %.1f, 90%% %.1f, least %.1f, most %.1f)\n",
                latency.median, latency.tenth, latency.ninetieth, latency.low, latency.high);
    std::printf("  less the settle time              median %7.1f ms\n", latency.median - static_cast<double>(*settle));
    std::printf("import-all of one such change       median %7.1f ms  (%zu runs, process start included)\n", job.median,
                jobs.size());
    return 0;
}
