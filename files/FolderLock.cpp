#include "FolderLock.h"

#include "FileIo.h"
#include "Quoted.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace files {

namespace {

constexpr std::chrono::milliseconds kLockPoll{10};

}  // namespace

FolderLock::~FolderLock()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::string lockFolder(const std::string& folder, FolderUse use, FolderLock& lock, std::chrono::milliseconds wait)
{
    const std::string name = modCore::quoted(folder);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOTDIR) {
            return name + " is not a folder.";
        }
        return name + " cannot be opened to be locked: " + errorText(error) + ".";
    }
    const bool writing = use == FolderUse::Writing;
    const int kind = (writing ? LOCK_EX : LOCK_SH) | LOCK_NB;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    int locked = ::flock(fd, kind);
    while (locked != 0 && (errno == EWOULDBLOCK || errno == EINTR) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kLockPoll);
        locked = ::flock(fd, kind);
    }
    if (locked != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK || error == EINTR) {
            return name + " is being " + (writing ? "read or written" : "written") +
                   " by another run of this tool; this one waited " + std::to_string(wait.count()) +
                   " ms for its lock, then gave up.";
        }
        return name + " could not be locked: " + errorText(error) + ".";
    }
    if (lock.fd_ >= 0) {
        ::close(lock.fd_);
    }
    lock.fd_ = fd;
    return {};
}

}  // namespace files
