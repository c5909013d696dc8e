#include "rom/RomLock.h"

#include "core/Quoted.h"
#include "files/FileIo.h"
#include "rom/RomFile.h"

#include <algorithm>

namespace rom {

namespace {

// Takes the lock on fd before the deadline; with someone to tell, in short
// slices, telling them between two.
int lockWaiting(int fd, std::chrono::steady_clock::time_point deadline, const std::function<void()>& whileWaiting)
{
    if (!whileWaiting) {
        return files::lockBefore(fd, files::LockKind::Exclusive, deadline);
    }
    constexpr std::chrono::milliseconds kSlice{20};
    int error = files::lockBefore(fd, files::LockKind::Exclusive, std::chrono::steady_clock::now());
    while (error == files::kLockWaitedOut && std::chrono::steady_clock::now() < deadline) {
        whileWaiting();
        error = files::lockBefore(fd, files::LockKind::Exclusive, std::min(deadline, std::chrono::steady_clock::now() + kSlice));
    }
    return error;
}

}  // namespace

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
        files::Descriptor descriptor;
        files::FileStatus opened;
        files::LockStep failedAt = files::LockStep::Open;
        if (const int error = files::openLock(path, descriptor, opened, failedAt); error != 0) {
            if (failedAt == files::LockStep::Open) {
                return file + " cannot be opened to be locked: " + files::errorText(error) + ".";
            }
            return file + " was opened to be locked, but what it is could not be learnt: " + files::errorText(error) +
                   ".";
        }
        if (opened.kind != files::FileKind::Regular) {
            return file + " is not a regular file.";
        }
        if (const int error = lockWaiting(descriptor.get(), deadline, whileWaiting); error != 0) {
            if (error == files::kLockWaitedOut) {
                lock.waitedOut_ = true;
                return file + " is being written by another run of this tool; this one waited " +
                       std::to_string(wait.count()) + " ms for its lock, then gave up.";
            }
            return file + " could not be locked: " + files::errorText(error) + ".";
        }
        // The run we waited for may have put a new file in the old one's
        // place: then the lock is on a file no name leads to any more.
        files::FileStatus named;
        const int error = files::lookAt(path, named);
        if (error == 0 && files::sameFile(named, opened)) {
            lock.descriptor_.close();
            lock.descriptor_.adopt(descriptor.release());
            return {};
        }
        descriptor.close();
        // No file at the name is one more replacement under way; any other
        // failure to look is no replacement to wait for.
        if (error != 0 && files::openFailure(error) != files::OpenFailure::NotFound) {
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
