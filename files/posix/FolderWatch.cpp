// The folder watch of Linux: inotify for the folder's changes, and a
// signalfd for Ctrl-C and termination requests, both waited on by one poll.

#include "files/FolderWatch.h"

#include "core/Quoted.h"
#include "files/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace files {

namespace {

using Clock = std::chrono::steady_clock;

// Every way a paint program's save reaches a name: made, written (in place,
// in any number of steps), renamed in or out, removed. The folder's own
// removal or move ends the watch.
constexpr std::uint32_t kChanges = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;
constexpr std::uint32_t kFolderGoes = IN_DELETE_SELF | IN_MOVE_SELF;
// What the folder's going is told by: those, or the watch's end.
constexpr std::uint32_t kFolderGone = kFolderGoes | IN_IGNORED | IN_UNMOUNT;

sigset_t stopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

std::string watchProblem(const std::string& name, int error)
{
    switch (error) {
    case ENOENT:
        return name + " does not exist.";
    case ENOTDIR:
        return name + " is not a folder.";
    case EACCES:
        return name + " may not be watched: " + errorText(error) + ".";
    case ENOSPC:
        return name + " cannot be watched: the system's limit of watched folders is reached "
                      "(fs.inotify.max_user_watches).";
    case EMFILE:
        return name + " cannot be watched: the system's limit of folder watches for this user is reached "
                      "(fs.inotify.max_user_instances).";
    default:
        return name + " cannot be watched: " + errorText(error) + ".";
    }
}

class InotifyFolderWatch final : public FolderWatch {
public:
    InotifyFolderWatch(std::string name, int inotify, int watch, int signals, const sigset_t& previousMask)
        : name_(std::move(name)), inotify_(inotify), watch_(watch), signals_(signals), previousMask_(previousMask)
    {
    }

    ~InotifyFolderWatch() override
    {
        // A stop request that came after the last wait is taken here, so that
        // unblocking the signals does not end the program in its place.
        takeStopRequests();
        signals_.close();
        pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
    }

    FolderWait waitForChange(std::span<const std::string> names, std::chrono::milliseconds settle) override
    {
        std::optional<Clock::time_point> quietAt;
        while (true) {
            if (gone_) {
                return {FolderChange::Gone, name_ + " was removed or moved away."};
            }
            int timeout = -1;
            if (quietAt) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(*quietAt - Clock::now());
                if (left.count() <= 0) {
                    return {FolderChange::Changed, {}};
                }
                timeout = static_cast<int>(left.count());
            }
            pollfd ready[2] = {{signals_.get(), POLLIN, 0}, {inotify_.get(), POLLIN, 0}};
            if (::poll(ready, 2, timeout) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return failed("its changes could not be waited for", errno);
            }
            if ((ready[0].revents & POLLIN) != 0 && takeStopRequests()) {
                return {FolderChange::Stopped, {}};
            }
            if ((ready[1].revents & POLLIN) != 0) {
                bool changed = false;
                if (const int error = readEvents(names, changed); error != 0) {
                    return failed("its changes could not be read", error);
                }
                if (changed) {
                    quietAt = Clock::now() + settle;
                }
            }
        }
    }

private:
    FolderWait failed(const std::string& what, int error) const
    {
        return {FolderChange::Failed, name_ + " is watched no more: " + what + ": " + errorText(error) + "."};
    }

    // Whether a stop request was waiting; every one waiting is taken.
    bool takeStopRequests()
    {
        bool taken = false;
        signalfd_siginfo info{};
        while (::read(signals_.get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            taken = true;
        }
        return taken;
    }

    // Reads every event waiting: changed when one is of a name asked for
    // (or the queue overflowed, losing names), gone_ when the folder went.
    // 0, or the errno of a failed read.
    int readEvents(std::span<const std::string> names, bool& changed)
    {
        alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        while (true) {
            const ssize_t length = ::read(inotify_.get(), buffer, sizeof buffer);
            if (length < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return errno == EAGAIN ? 0 : errno;
            }
            for (ssize_t at = 0; at < length;) {
                inotify_event event{};
                std::memcpy(&event, buffer + at, sizeof event);
                const std::string_view name(buffer + at + sizeof event, ::strnlen(buffer + at + sizeof event, event.len));
                at += static_cast<ssize_t>(sizeof event + event.len);
                if ((event.mask & IN_Q_OVERFLOW) != 0) {
                    changed = true;
                } else if (event.wd == watch_ && (event.mask & kFolderGone) != 0) {
                    gone_ = true;
                } else if (event.wd == watch_ && (event.mask & kChanges) != 0 &&
                           std::find(names.begin(), names.end(), name) != names.end()) {
                    changed = true;
                }
            }
        }
    }

    std::string name_;
    Descriptor inotify_;
    int watch_;
    Descriptor signals_;
    sigset_t previousMask_;
    bool gone_ = false;
};

}  // namespace

std::unique_ptr<FolderWatch> watchFolder(const std::string& folder, std::string& problem)
{
    const std::string name = modCore::quoted(folder);
    const int inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify < 0) {
        problem = watchProblem(name, errno);
        return nullptr;
    }
    const int watch = ::inotify_add_watch(inotify, folder.c_str(), kChanges | kFolderGoes | IN_ONLYDIR | IN_EXCL_UNLINK);
    if (watch < 0) {
        problem = watchProblem(name, errno);
        ::close(inotify);
        return nullptr;
    }
    const sigset_t stop = stopSignals();
    sigset_t previousMask;
    pthread_sigmask(SIG_BLOCK, &stop, &previousMask);
    const int signals = ::signalfd(-1, &stop, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signals < 0) {
        problem = name + " cannot be watched: Ctrl-C could not be caught: " + errorText(errno) + ".";
        pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
        ::close(inotify);
        return nullptr;
    }
    return std::make_unique<InotifyFolderWatch>(name, inotify, watch, signals, previousMask);
}

}  // namespace files
