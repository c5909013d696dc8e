#include "files/FileIo.h"

#include <cerrno>
#include <sys/file.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace files {

std::string errorText(int error)
{
    return std::system_category().message(error);
}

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
    while (done < size) {
        const ssize_t moved = step(done);
        if (moved < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (moved == 0) {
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

int lockBefore(int fd, int kind, std::chrono::steady_clock::time_point deadline)
{
    constexpr std::chrono::milliseconds kPoll{10};
    while (::flock(fd, kind | LOCK_NB) != 0) {
        const int error = errno;
        const bool held = error == EWOULDBLOCK || error == EINTR;
        if (!held) {
            return error;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return EWOULDBLOCK;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return 0;
}

}  // namespace files
