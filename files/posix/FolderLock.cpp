/*
 * Locks the folder through a descriptor opened on the folder itself, so no lock file is put in it,
 * and closing that descriptor lets the lock go. lockFolder opens, locks within the wait, and only
 * then compares the name with what it locked, since a change made during the wait would otherwise
 * go unnoticed. The FolderLock receives the descriptor only once every step has succeeded; each
 * failure after the open closes it.
 */
#include "files/FolderLock.h"

#include "core/Quoted.h"
#include "files/FileIo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    // O_CLOEXEC keeps a program started by this one from inheriting the descriptor and holding the
    // lock on.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // Saved first, because building the message may change errno.
        const int error = errno;
        if (error == ENOTDIR) {
            return name + " is not a folder.";
        }
        return name + " cannot be opened to be locked: " + errorText(error) + ".";
    }
    const bool writing = use == FolderUse::Writing;
    if (const int error = lockBefore(fd, writing ? LockKind::Exclusive : LockKind::Shared, std::chrono::steady_clock::now() + wait);
        error != 0) {
        ::close(fd);
        if (error == kLockWaitedOut) {
            // A writer is kept out by readers and writers alike, a reader only by a writer.
            return name + " is being " + (writing ? "read or written" : "written") +
                   " by another run of this tool; this one waited " + std::to_string(wait.count()) +
                   " ms for its lock, then gave up.";
        }
        return name + " could not be locked: " + errorText(error) + ".";
    }
    // A run waited for may have removed the folder (export-all removes one it
    // made when nothing went into it) or put another in its place: the lock
    // would then keep no run out of the folder the name leads to.
    struct stat locked {};
    if (::fstat(fd, &locked) != 0) {
        const int error = errno;
        ::close(fd);
        return name + " was opened to be locked, but what it is could not be learnt: " + errorText(error) + ".";
    }
    struct stat named {};
    if (::stat(folder.c_str(), &named) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == ENOENT) {
            return name + " was removed while this run waited for its lock.";
        }
        return name + " could not be looked at once it was locked: " + errorText(error) + ".";
    }
    // A folder renamed away and made anew under the same name usually keeps st_dev but differs in
    // st_ino.
    if (named.st_dev != locked.st_dev || named.st_ino != locked.st_ino) {
        ::close(fd);
        return name + " was replaced by another folder while this run waited for its lock.";
    }
    // A lock this object already held is released only now, so a failed call leaves it in force.
    if (lock.fd_ >= 0) {
        ::close(lock.fd_);
    }
    lock.fd_ = fd;
    return {};
}

}  // namespace files
