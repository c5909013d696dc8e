#include "RomFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace rom {

namespace {

std::string errorText(int error)
{
    return std::system_category().message(error);
}

RomResult fault(RomResult result, RomFault kind, int error = 0)
{
    result.fault = kind;
    if (error != 0) {
        result.systemError = errorText(error);
    }
    return result;
}

// Owns the descriptor of one transfer. close() runs at most once: a failed
// close on Linux has released the descriptor already, so it is never retried.
// The destructor only covers a transfer cut short by an exception.
class Descriptor {
public:
    Descriptor() = default;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    void adopt(int fd) { fd_ = fd; }
    int get() const { return fd_; }

    // 0, or the errno of the failed close; 0 when nothing was open.
    int close()
    {
        if (fd_ < 0) {
            return 0;
        }
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_ = -1;
};

RomFault openFault(int error)
{
    switch (error) {
    case ENOENT:
        return RomFault::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return RomFault::AccessDenied;
    case EISDIR:
        return RomFault::NotRegularFile;
    default:
        return RomFault::OpenFailed;
    }
}

// Reads all of bytes at offset: 0, -1 when the file ended first, or errno.
int readFully(int fd, std::int64_t offset, std::span<std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done,
                                    static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (got == 0) {
            return -1;
        }
        done += static_cast<std::size_t>(got);
    }
    return 0;
}

// Writes all of bytes at offset: 0, -1 when the system stopped accepting
// bytes without saying why, or errno. done counts the bytes that went in.
int writeFully(int fd, std::int64_t offset, std::span<const std::uint8_t> bytes, std::size_t& done)
{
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

// 0 or errno.
int flush(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

// Opens the file for a transfer of result.length bytes at result.offset and
// checks that every one of those bytes exists. On success the descriptor is
// valid and result.fileSize is set.
RomResult openForTransfer(RomResult result, Descriptor& descriptor)
{
    // O_NONBLOCK keeps a FIFO standing where the ROM was from blocking the
    // open; it changes nothing for a regular file.
    const int mode = result.access == Access::ReadOnly ? O_RDONLY : O_RDWR;
    const int fd = ::open(result.path.c_str(), mode | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        return fault(std::move(result), openFault(error), error);
    }
    descriptor.adopt(fd);

    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        return fault(std::move(result), RomFault::OpenFailed, error);
    }
    if (!S_ISREG(status.st_mode)) {
        return fault(std::move(result), RomFault::NotRegularFile);
    }
    result.fileSize = status.st_size;

    // Written so that no sum can overflow, whatever the caller passes.
    if (result.offset < 0 || result.length > result.fileSize || result.offset > result.fileSize - result.length) {
        return fault(std::move(result), RomFault::OutOfRange);
    }
    return result;
}

RomResult closeAfterTransfer(RomResult result, Descriptor& descriptor)
{
    const int error = descriptor.close();
    if (result && error != 0) {
        return fault(std::move(result), RomFault::CloseFailed, error);
    }
    return result;
}

RomResult startResult(const std::string& path, Access access, std::int64_t offset, std::size_t length)
{
    RomResult result;
    result.path = path;
    result.access = access;
    result.offset = offset;
    result.length = static_cast<std::int64_t>(length);
    return result;
}

RomResult readInto(RomResult result, int fd, std::span<std::uint8_t> bytes)
{
    const int error = readFully(fd, result.offset, bytes);
    if (error != 0) {
        return fault(std::move(result), RomFault::ReadFailed, error > 0 ? error : 0);
    }
    return result;
}

RomResult writeAt(RomResult result, int fd, std::span<const std::uint8_t> bytes)
{
    // Keep the bytes being replaced, so that a write that fails half-way can
    // be undone instead of leaving a torn frame in the ROM.
    std::vector<std::uint8_t> original(bytes.size());
    result = readInto(std::move(result), fd, original);
    if (!result) {
        return result;
    }

    std::size_t written = 0;
    const int writeError = writeFully(fd, result.offset, bytes, written);
    if (writeError != 0) {
        // A write that put no byte into the file has nothing to undo; a full
        // disk refuses the undo as it refused the write.
        std::size_t rewritten = 0;
        const bool restored =
            written == 0 || (writeFully(fd, result.offset, original, rewritten) == 0 && flush(fd) == 0);
        return fault(std::move(result), restored ? RomFault::WriteFailed : RomFault::WriteFailedUnrestored,
                     writeError > 0 ? writeError : 0);
    }

    const int flushError = flush(fd);
    if (flushError != 0) {
        return fault(std::move(result), RomFault::FlushFailed, flushError);
    }
    return result;
}

}  // namespace

std::string describe(const RomResult& result)
{
    const std::string file = '"' + result.path + '"';
    // The last byte is summed unsigned so that an offset near the top of the
    // range cannot overflow; the texts that use it start at byte 0 or later.
    const std::string bytes =
        "bytes " + std::to_string(result.offset) + " to " +
        std::to_string(static_cast<std::uint64_t>(result.offset) + static_cast<std::uint64_t>(result.length) - 1);
    const auto reason = [&result](const char* whenSilent) {
        return result.systemError.empty() ? std::string(whenSilent) : result.systemError;
    };

    switch (result.fault) {
    case RomFault::None:
        return {};
    case RomFault::NotFound:
        return file + " does not exist.";
    case RomFault::NotRegularFile:
        return file + " is not a regular file.";
    case RomFault::AccessDenied:
        return file + (result.access == Access::ReadOnly ? " cannot be opened for reading: "
                                                         : " cannot be opened for reading and writing: ") +
               reason("access denied") + ".";
    case RomFault::OpenFailed:
        return file + " cannot be opened: " + reason("unknown error") + ".";
    case RomFault::OutOfRange:
        if (result.offset < 0) {
            return file + " has no byte " + std::to_string(result.offset) +
                   ": a transfer cannot start before the first byte of the file.";
        }
        return file + " is too short: the transfer needs " + bytes + ", the file has " +
               std::to_string(result.fileSize) + " bytes.";
    case RomFault::ReadFailed:
        return file + " could not be read at " + bytes + ": " + reason("the file ended early") + ".";
    case RomFault::WriteFailed:
        return file + " could not be written at " + bytes + ": " + reason("no more bytes were accepted") + ".";
    case RomFault::WriteFailedUnrestored:
        return file + " could not be written at " + bytes + " (" + reason("no more bytes were accepted") +
               "), and the bytes that were there could not be put back, so those bytes may now be damaged.";
    case RomFault::FlushFailed:
        return file + " may not keep " + bytes + ": they were written but could not be flushed to the storage " +
               "device (" + reason("unknown error") + ").";
    case RomFault::CloseFailed:
        return file + " could not be closed after the transfer of " + bytes + ": " + reason("unknown error") + ".";
    }
    return file + " met an unknown fault.";
}

RomResult readBytes(const std::string& path, std::int64_t offset, std::span<std::uint8_t> bytes, Access access)
{
    Descriptor descriptor;
    RomResult result = openForTransfer(startResult(path, access, offset, bytes.size()), descriptor);
    // Read aside first: the caller's buffer changes only once every byte
    // arrived and the file was closed cleanly.
    std::vector<std::uint8_t> frame(bytes.size());
    if (result) {
        result = readInto(std::move(result), descriptor.get(), frame);
    }
    result = closeAfterTransfer(std::move(result), descriptor);
    if (result) {
        std::copy(frame.begin(), frame.end(), bytes.begin());
    }
    return result;
}

RomResult writeBytes(const std::string& path, std::int64_t offset, std::span<const std::uint8_t> bytes)
{
    Descriptor descriptor;
    RomResult result = openForTransfer(startResult(path, Access::ReadWrite, offset, bytes.size()), descriptor);
    if (result) {
        result = writeAt(std::move(result), descriptor.get(), bytes);
    }
    return closeAfterTransfer(std::move(result), descriptor);
}

}  // namespace rom
