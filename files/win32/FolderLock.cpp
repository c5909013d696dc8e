#include "files/FolderLock.h"

#include "core/Quoted.h"
#include "files/FileIo.h"
#include "files/win32/Win32.h"

#include <cstdio>
#include <io.h>

// A folder takes no lock of its own on Windows, so the lock is held on a
// file named after the folder's identity (its volume and file number) in
// the temporary folder: every run that locks that folder, by whatever name,
// locks the one file.
namespace files {

namespace {

std::string lockFileOf(const FileStatus& folder)
{
    char name[64];
    std::snprintf(name, sizeof name, "brimvale-folder-%08llx-%016llx.lock",
                  static_cast<unsigned long long>(folder.device), static_cast<unsigned long long>(folder.file));
    return name;
}

}  // namespace

FolderLock::~FolderLock()
{
    if (fd_ >= 0) {
        ::_close(fd_);
    }
}

std::string lockFolder(const std::string& folder, FolderUse use, FolderLock& lock, std::chrono::milliseconds wait)
{
    const std::string name = modCore::quoted(folder);
    FileStatus locked;
    if (const int error = lookAt(folder, locked); error != 0) {
        return name + " cannot be opened to be locked: " + errorText(error) + ".";
    }
    if (locked.kind != FileKind::Folder) {
        return name + " is not a folder.";
    }
    int fd = -1;
    if (const int error = win32::openLockFile(lockFileOf(locked), fd); error != 0) {
        return name + " cannot be opened to be locked: " + errorText(error) + ".";
    }
    Descriptor descriptor(fd);
    const bool writing = use == FolderUse::Writing;
    if (const int error = lockBefore(descriptor.get(), writing ? LockKind::Exclusive : LockKind::Shared,
                                     std::chrono::steady_clock::now() + wait);
        error != 0) {
        if (error == kLockWaitedOut) {
            return name + " is being " + (writing ? "read or written" : "written") +
                   " by another run of this tool; this one waited " + std::to_string(wait.count()) +
                   " ms for its lock, then gave up.";
        }
        return name + " could not be locked: " + errorText(error) + ".";
    }
    // A run waited for may have removed the folder or put another in its
    // place: the lock would then keep no run out of the folder the name
    // leads to.
    FileStatus named;
    if (const int error = lookAt(folder, named); error != 0) {
        if (openFailure(error) == OpenFailure::NotFound) {
            return name + " was removed while this run waited for its lock.";
        }
        return name + " could not be looked at once it was locked: " + errorText(error) + ".";
    }
    if (!sameFile(named, locked)) {
        return name + " was replaced by another folder while this run waited for its lock.";
    }
    if (lock.fd_ >= 0) {
        ::_close(lock.fd_);
    }
    lock.fd_ = descriptor.release();
    return {};
}

}  // namespace files
