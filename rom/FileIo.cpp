/*
 * Wraps POSIX file calls so that a call cut short by a signal is repeated and a partial transfer
 * is carried on to its end. Most functions return 0 for success, a positive errno for a failure,
 * and -1 where a transfer stops making progress. readSome instead returns a byte count or a
 * negated errno.
 */
#include "FileIo.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace rom::io {

std::string errorText(int error)
{
    return std::system_category().message(error);
}

// Drops any error from closing; a caller that must know of one calls close() first, after which
// this does nothing.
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
    // Forgotten even when closing failed, since the number may already belong to another open file
    // and must not be closed twice.
    fd_ = -1;
    return result == 0 ? 0 : errno;
}

int readFully(int fd, std::int64_t offset, std::span<std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Goes on where the last read stopped: if 60 of 100 bytes came, the next call asks for 40
        // at offset + 60.
        const ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done,
                                    static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        // The file ended before the span was full. No errno is negative, so -1 stays distinct.
        if (got == 0) {
            return -1;
        }
        done += static_cast<std::size_t>(got);
    }
    return 0;
}

int writeFully(int fd, std::int64_t offset, std::span<const std::uint8_t> bytes, std::size_t& done)
{
    // Kept up to date through every exit, so that after a failure the caller can tell how many
    // bytes went in.
    done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                     static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (put == 0) {
            return -1;
        }
        done += static_cast<std::size_t>(put);
    }
    return 0;
}

// Writes at the descriptor's current position, so it also serves pipes, which pwrite refuses.
int writeStream(int fd, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (put == 0) {
            return -1;
        }
        done += static_cast<std::size_t>(put);
    }
    return 0;
}

// Makes one successful read only: it may fill just part of the span, and 0 means the end of the
// input.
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

}  // namespace rom::io
