#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

// The system calls under every file transfer of the file layer and of rom/,
// each retried where the system asks for it and each reporting the errno it
// met. Not for commands: they get results that say what happened to which file.
namespace files {

std::string errorText(int error);

// Why an open failed, by its errno: the one reading of open's errors that
// every result type turns into its own fault.
enum class OpenFailure {
    NotFound,        // no file at the path, or a part of it is not a folder
    AccessDenied,    // not allowed, or a read-only file system
    NotRegularFile,  // a folder where a file was asked for
    Other,
};
OpenFailure openFailure(int error);

// Owns one descriptor. close() runs at most once: a failed close on Linux
// has released the descriptor already, so it is never retried. The
// destructor only covers a transfer cut short by an exception.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();

    void adopt(int fd) { fd_ = fd; }
    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }

    // 0, or the errno of the failed close; 0 when nothing was open.
    int close();

private:
    int fd_ = -1;
};

// Reads all of bytes at offset: 0, -1 when the file ended first, or errno.
int readFully(int fd, std::int64_t offset, std::span<std::uint8_t> bytes);

// Writes all of bytes at offset: 0, -1 when the system stopped accepting
// bytes without saying why, or errno. done counts the bytes that went in.
int writeFully(int fd, std::int64_t offset, std::span<const std::uint8_t> bytes, std::size_t& done);

// The same for a stream (a pipe or a terminal), which has no offsets.
int writeStream(int fd, std::span<const std::uint8_t> bytes);

// Reads what is there, up to bytes.size(): the count (0 at the end), or -errno.
std::int64_t readSome(int fd, std::span<std::uint8_t> bytes);

// 0 or errno.
int flush(int fd);

// Takes an advisory lock (flock's LOCK_EX or LOCK_SH) on fd, trying again
// while another process holds one until deadline: 0, or errno
// (EWOULDBLOCK when the wait ran out).
int lockBefore(int fd, int kind, std::chrono::steady_clock::time_point deadline);

}  // namespace files
