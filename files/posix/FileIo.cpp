/*
 * Carries out the layer's file operations with POSIX calls: looking at paths, opening, moving
 * bytes, flushing and locking. Failures come back as errno values rather than in errno itself,
 * with 0 for success; readSome negates them to keep them apart from its byte counts. openFailure,
 * alreadyExists and folderNotEmpty sort such a value, and errorText turns it into words. An open
 * file belongs to a Descriptor, which closes it when destroyed unless close was called first.
 */
#include "files/FileIo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace files {

std::string errorText(int error)
{
    return std::system_category().message(error);
}

// ENOTDIR counts as not found: a part of the path before its end is no folder, so nothing can
// stand there. EISDIR comes from opening a folder for writing; one opened for reading opens
// without error, and only its status tells it from a file.
OpenFailure openFailure(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return OpenFailure::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return OpenFailure::AccessDenied;
    case EISDIR:
        return OpenFailure::NotRegularFile;
    default:
        return OpenFailure::Other;
    }
}

bool alreadyExists(int error)
{
    return error == EEXIST;
}

// POSIX lets rmdir report a folder with entries by either value. EEXIST also satisfies
// alreadyExists, so the caller must know which call failed.
bool folderNotEmpty(int error)
{
    return error == ENOTEMPTY || error == EEXIST;
}

namespace {

FileStatus statusFrom(const struct stat& found)
{
    FileStatus status;
    const mode_t mode = found.st_mode;
    // Link can only come from lookAtEntry's lstat, since stat reports on what a link leads to.
    status.kind = S_ISREG(mode)    ? FileKind::Regular
                  : S_ISDIR(mode)  ? FileKind::Folder
                  : S_ISLNK(mode)  ? FileKind::Link
                  : S_ISFIFO(mode) ? FileKind::Fifo
                  : S_ISSOCK(mode) ? FileKind::Socket
                  : S_ISCHR(mode)  ? FileKind::CharacterDevice
                  : S_ISBLK(mode)  ? FileKind::BlockDevice
                                   : FileKind::Other;
    status.size = found.st_size;
    // Inode numbers repeat from one device to another, so only device and file together identify a
    // file.
    status.device = found.st_dev;
    status.file = found.st_ino;
    return status;
}

}  // namespace

// Follows links, so a dangling one gives ENOENT here while lookAtEntry still finds it. On failure
// status is left untouched.
int lookAt(const std::string& path, FileStatus& status)
{
    struct stat found {};
    if (::stat(path.c_str(), &found) != 0) {
        return errno;
    }
    status = statusFrom(found);
    return 0;
}

int lookAtEntry(const std::string& path, FileStatus& status)
{
    struct stat found {};
    if (::lstat(path.c_str(), &found) != 0) {
        return errno;
    }
    status = statusFrom(found);
    return 0;
}

int statusOf(int fd, FileStatus& status)
{
    struct stat found {};
    if (::fstat(fd, &found) != 0) {
        return errno;
    }
    status = statusFrom(found);
    return 0;
}

int makeFolder(const std::string& path)
{
    // The process's umask takes bits away from 0777: with umask 022 the folder gets 0755.
    return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

int removeFolder(const std::string& path)
{
    return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

const int kStandardInput = STDIN_FILENO;
const int kStandardOutput = STDOUT_FILENO;

int openExisting(const std::string& path, OpenFor use, Descriptor& descriptor)
{
    const int access = use == OpenFor::Reading ? O_RDONLY : O_RDWR;
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never
    // come. A file under another process's lease refuses a non-blocking open
    // instead; that wait ends when the lease is given up, so it is taken.
    int fd = ::open(path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 && errno == EWOULDBLOCK) {
        fd = ::open(path.c_str(), access | O_CLOEXEC | O_NOCTTY);
    }
    if (fd < 0) {
        return errno;
    }
    descriptor.adopt(fd);
    return 0;
}

// failedAt is set before each step, so after an error it names the step that failed; after a
// success it means nothing. Read access is enough, as flock does not ask for write access.
int openLock(const std::string& path, Descriptor& descriptor, FileStatus& file, LockStep& failedAt)
{
    failedAt = LockStep::Open;
    if (const int error = openExisting(path, OpenFor::Reading, descriptor); error != 0) {
        return error;
    }
    failedAt = LockStep::Status;
    return statusOf(descriptor.get(), file);
}

Descriptor::~Descriptor()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int Descriptor::close()
{
    if (fd_ < 0) {
        return 0;
    }
    const int result = ::close(fd_);
    // Forgotten even when close failed, so that the destructor cannot close a number that another
    // open may have been given since.
    fd_ = -1;
    return result == 0 ? 0 : errno;
}

namespace {

// Moves all of size bytes with step(done), which returns what one call moved
// or -1 with errno: 0, -1 when a call moved nothing, or errno. done counts
// the bytes moved.
template <typename Step>
int moveAll(std::size_t size, std::size_t& done, Step step)
{
    done = 0;
    // A call may move less than asked: of 10 bytes the first may move 4, and step(4) then goes on
    // with the other 6. A size of 0 succeeds without a call.
    while (done < size) {
        const ssize_t moved = step(done);
        if (moved < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (moved == 0) {
            // No errno value is negative, so -1 stays distinct. Reading 20 bytes at offset 90 of a
            // 100-byte file moves 10, then 0, and ends here.
            return -1;
        }
        done += static_cast<std::size_t>(moved);
    }
    return 0;
}

}  // namespace

int readFully(int fd, std::int64_t offset, std::span<std::uint8_t> bytes)
{
    std::size_t done = 0;
    return moveAll(bytes.size(), done, [&](std::size_t at) {
        return ::pread(fd, bytes.data() + at, bytes.size() - at, static_cast<off_t>(offset) + static_cast<off_t>(at));
    });
}

// done holds the bytes already written even when this fails, so the caller knows how much of the
// file was changed.
int writeFully(int fd, std::int64_t offset, std::span<const std::uint8_t> bytes, std::size_t& done)
{
    return moveAll(bytes.size(), done, [&](std::size_t at) {
        return ::pwrite(fd, bytes.data() + at, bytes.size() - at, static_cast<off_t>(offset) + static_cast<off_t>(at));
    });
}

int writeStream(int fd, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    return moveAll(bytes.size(), done,
                   [&](std::size_t at) { return ::write(fd, bytes.data() + at, bytes.size() - at); });
}

// Makes one successful read, which may fill only part of bytes. 0 means the end of the input, so
// bytes must not be empty.
std::int64_t readSome(int fd, std::span<std::uint8_t> bytes)
{
    while (true) {
        const ssize_t got = ::read(fd, bytes.data(), bytes.size());
        if (got >= 0) {
            return got;
        }
        if (errno != EINTR) {
            return -errno;
        }
    }
}

int flush(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

// flock has no time limit of its own, so the lock is tried without blocking every 10 ms. The first
// try comes before the deadline is looked at, so a wait of 0 still takes a free lock.
int lockBefore(int fd, LockKind kind, std::chrono::steady_clock::time_point deadline)
{
    constexpr std::chrono::milliseconds kPoll{10};
    const int operation = kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH;
    while (::flock(fd, operation | LOCK_NB) != 0) {
        const int error = errno;
        const bool held = error == EWOULDBLOCK || error == EINTR;
        if (!held) {
            return error;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return kLockWaitedOut;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return 0;
}

}  // namespace files
