#include "rom/RomLock.h"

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

files::FileResult lockRom(const std::string& path, RomLock& lock, std::chrono::milliseconds wait,
                          const std::function<void()>& whileWaiting)
{
    files::FileResult failed;
    failed.path = path;
    failed.inPlace = true;
    const auto refused = [&failed](files::FileFault fault, int error = 0) {
        failed.fault = fault;
        if (error != 0) {
            failed.systemError = files::errorText(error);
        }
        return failed;
    };
    const auto deadline = std::chrono::steady_clock::now() + wait;
    lock.waitedOut_ = false;
    while (true) {
        // The file is checked as every transfer checks it, so that a missing
        // or unreadable ROM is told in the same words.
        if (files::FileResult probe = readBytes(path, 0, std::span<std::uint8_t>(), files::OpenFor::Reading); !probe) {
            return probe;
        }
        files::Descriptor descriptor;
        files::FileStatus opened;
        files::LockStep failedAt = files::LockStep::Open;
        if (const int error = files::openLock(path, descriptor, opened, failedAt); error != 0) {
            if (failedAt == files::LockStep::Open) {
                return refused(files::FileFault::LockOpenFailed, error);
            }
            return refused(files::FileFault::LockStatusFailed, error);
        }
        if (opened.kind != files::FileKind::Regular) {
            return refused(files::FileFault::NotRegularFile);
        }
        if (const int error = lockWaiting(descriptor.get(), deadline, whileWaiting); error != 0) {
            if (error == files::kLockWaitedOut) {
                lock.waitedOut_ = true;
                failed.waitedMs = wait.count();
                return refused(files::FileFault::LockWaitedOut);
            }
            return refused(files::FileFault::LockFailed, error);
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
            return refused(files::FileFault::LockLookFailed, error);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            lock.waitedOut_ = true;
            failed.waitedMs = wait.count();
            return refused(files::FileFault::KeptReplaced);
        }
    }
}

}  // namespace rom
