/*
 * Takes a folder's lock by opening the folder and holding flock on that descriptor. lockFolder
 * hands the descriptor to the caller's FolderLock, whose destructor closes it and so lets the lock
 * go.
 */
#include "FolderLock.h"

#include "FileIo.h"
#include "Quoted.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace files {

FolderLock::~FolderLock()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::string lockFolder(const std::string& folder, FolderUse use, FolderLock& lock, std::chrono::milliseconds wait)
{
    const std::string name = modCore::quoted(folder);
    // O_CLOEXEC keeps the descriptor out of programs started by exec, where an inherited copy
    // would keep the lock held.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOTDIR) {
            return name + " is not a folder.";
        }
        return name + " cannot be opened to be locked: " + errorText(error) + ".";
    }
    const bool writing = use == FolderUse::Writing;
    if (const int error = lockBefore(fd, writing ? LOCK_EX : LOCK_SH, std::chrono::steady_clock::now() + wait);
        error != 0) {
        ::close(fd);
        if (error == EWOULDBLOCK) {
            // A writer is held up by readers and writers, a reader by writers only, hence the two
            // wordings.
            return name + " is being " + (writing ? "read or written" : "written") +
                   " by another run of this tool; this one waited " + std::to_string(wait.count()) +
                   " ms for its lock, then gave up.";
        }
        return name + " could not be locked: " + errorText(error) + ".";
    }
    // The earlier descriptor is closed only once the new lock is held, so a failure above leaves
    // lock unchanged.
    if (lock.fd_ >= 0) {
        ::close(lock.fd_);
    }
    lock.fd_ = fd;
    return {};
}

}  // namespace files
