#include "rom/RomLock.h"

#include "core/Quoted.h"
#include "files/FileIo.h"
#include "rom/RomFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rom {

namespace {

bool sameInode(const struct stat& first, const struct stat& second)
{
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Takes the lock on fd before the deadline; with someone to tell, in short
// slices, telling them between two.
int lockWaiting(int fd, std::chrono::steady_clock::time_point deadline, const std::function<void()>& whileWaiting)
{
    if (!whileWaiting) {
        return files::lockBefore(fd, LOCK_EX, deadline);
    }
    constexpr std::chrono::milliseconds kSlice{20};
    int error = files::lockBefore(fd, LOCK_EX, std::chrono::steady_clock::now());
    while (error == EWOULDBLOCK && std::chrono::steady_clock::now() < deadline) {
        whileWaiting();
        error = files::lockBefore(fd, LOCK_EX, std::min(deadline, std::chrono::steady_clock::now() + kSlice));
    }
    return error;
}

}  // namespace

RomLock::~RomLock()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::string lockRom(const std::string& path, RomLock& lock, std::chrono::milliseconds wait,
                    const std::function<void()>& whileWaiting)
{
    const std::string file = modCore::quoted(path);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    lock.waitedOut_ = false;
    while (true) {
        // The file is checked as every transfer checks it, so that a missing
        // or unreadable ROM is told in the same words.
        if (const RomResult probe = readBytes(path, 0, std::span<std::uint8_t>(), Access::ReadOnly); !probe) {
            return describe(probe);
        }
        // Not blocking: a FIFO put in the ROM's place meanwhile must not hang.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            return file + " cannot be opened to be locked: " + files::errorText(errno) + ".";
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0) {
            const int error = errno;
            ::close(fd);
            return file + " was opened to be locked, but what it is could not be learnt: " + files::errorText(error) +
                   ".";
        }
        if (!S_ISREG(opened.st_mode)) {
            ::close(fd);
            return file + " is not a regular file.";
        }
        if (const int error = lockWaiting(fd, deadline, whileWaiting); error != 0) {
            ::close(fd);
            if (error == EWOULDBLOCK) {
                lock.waitedOut_ = true;
                return file + " is being written by another run of this tool; this one waited " +
                       std::to_string(wait.count()) + " ms for its lock, then gave up.";
            }
            return file + " could not be locked: " + files::errorText(error) + ".";
        }
        // The run we waited for may have put a new file in the old one's
        // place: then the lock is on a file no name leads to any more.
        struct stat named {};
        const bool looked = ::stat(path.c_str(), &named) == 0;
        if (looked && sameInode(named, opened)) {
            if (lock.fd_ >= 0) {
                ::close(lock.fd_);
            }
            lock.fd_ = fd;
            return {};
        }
        const int error = errno;
        ::close(fd);
        // No file at the name is one more replacement under way; any other
        // failure to look is no replacement to wait for.
        if (!looked && error != ENOENT) {
            return file + " could not be looked at once it was locked: " + files::errorText(error) + ".";
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            lock.waitedOut_ = true;
            return file + " kept being replaced by other runs of this tool for " + std::to_string(wait.count()) +
                   " ms; gave up waiting.";
        }
    }
}

}  // namespace rom
