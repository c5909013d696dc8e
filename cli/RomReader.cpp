/*
 * Reads a given range of a regular file, all of it or nothing. readRomBytes opens the file,
 * readOpen checks its kind and size and reads through readFully, and fault marks the result on
 * each failing path. The bytes land in a vector of their own and reach the caller's span only when
 * both reading and closing went well.
 */
#include "RomReader.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace cli {

namespace {

// An error of 0 or below adds no system text, so the -1 of readFully leaves just the kind of
// fault.
rom::RomResult fault(rom::RomResult result, rom::RomFault kind, int error = 0)
{
    result.fault = kind;
    if (error > 0) {
        result.systemError = std::system_category().message(error);
    }
    return result;
}

// 0, -1 when the file ended first, or errno.
int readFully(int fd, std::int64_t offset, std::span<std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A short read is carried on: with 100 bytes wanted and 60 got, the next call asks for 40
        // at offset + 60.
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

rom::RomResult readOpen(rom::RomResult result, int fd, std::span<std::uint8_t> bytes)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        return fault(std::move(result), rom::RomFault::OpenFailed, error);
    }
    if (!S_ISREG(status.st_mode)) {
        return fault(std::move(result), rom::RomFault::NotRegularFile);
    }
    result.fileSize = status.st_size;
    // Subtracting after length is known to fit avoids the overflow that offset + length could run
    // into. With a file of 100 bytes and a length of 30, the last offset allowed is 70.
    if (result.offset < 0 || result.length > result.fileSize || result.offset > result.fileSize - result.length) {
        return fault(std::move(result), rom::RomFault::OutOfRange);
    }
    const int error = readFully(fd, result.offset, bytes);
    if (error != 0) {
        return fault(std::move(result), rom::RomFault::ReadFailed, error);
    }
    return result;
}

}  // namespace

rom::RomResult readRomBytes(const std::string& path, std::int64_t offset, std::span<std::uint8_t> bytes)
{
    rom::RomResult result;
    result.path = path;
    result.offset = offset;
    result.length = static_cast<std::int64_t>(bytes.size());

    // O_NONBLOCK keeps a FIFO standing where the ROM was from blocking the
    // open; it changes nothing for a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Saved at once, as a later library call may change errno.
        const int error = errno;
        if (error == ENOENT) {
            return fault(std::move(result), rom::RomFault::NotFound, error);
        }
        return fault(std::move(result), rom::RomFault::OpenFailed, error);
    }

    std::vector<std::uint8_t> read(bytes.size());
    result = readOpen(std::move(result), fd, read);
    const int closeError = ::close(fd) == 0 ? 0 : errno;
    // An earlier fault is kept, since it says more than the failed close after it.
    if (closeError != 0 && result) {
        result = fault(std::move(result), rom::RomFault::CloseFailed, closeError);
    }
    if (result) {
        std::copy(read.begin(), read.end(), bytes.begin());
    }
    return result;
}

}  // namespace cli
