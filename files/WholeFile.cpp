#include "files/WholeFile.h"

#include "files/FileIo.h"

#include <algorithm>
#include <utility>

// Reading whole files and streams and writing streams, on the layer's own
// calls alone, alike on every system; the replacement of a file is each
// system's own (posix/Replacement.cpp, win32/Replacement.cpp).
namespace files {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

}  // namespace

FileResult writeToStream(int fd, const std::string& name, std::span<const std::uint8_t> bytes)
{
    FileResult result;
    result.path = name;
    result.stream = true;
    if (const int failure = writeStream(fd, bytes); failure != 0) {
        return withFault(std::move(result), FileFault::WriteFailed, failure);
    }
    return result;
}

namespace {

// Reads fd to its end straight into bytes, refusing more than limit bytes.
// expected, the length a regular file claims, only sizes the first read: a
// file that grows or shrinks meanwhile is still read as it is, and a stream
// is read in chunks.
FileResult readToEnd(int fd, FileResult result, std::size_t limit, std::size_t expected, Bytes& bytes,
                          const KeepReading& keepReading)
{
    bytes.clear();
    // One byte past the limit is enough to tell a file that is too large.
    const std::size_t most = limit + 1;
    std::size_t room = std::min(expected, limit) + 1;
    while (true) {
        const std::size_t before = bytes.size();
        room = std::min(room, most - before);
        bytes.resize(before + room);
        const std::int64_t got = readSome(fd, std::span(bytes).subspan(before, room));
        if (got < 0) {
            bytes.clear();
            return withFault(std::move(result), FileFault::ReadFailed, static_cast<int>(-got));
        }
        bytes.resize(before + static_cast<std::size_t>(got));
        if (got == 0) {
            return result;
        }
        if (bytes.size() > limit) {
            bytes.clear();
            return withFault(std::move(result), FileFault::TooLarge);
        }
        if (!keepReading(std::span<const std::uint8_t>(bytes))) {
            return result;
        }
        // What is left of the room already taken comes first, so that the
        // read that finds the end of a file of the claimed length moves
        // nothing.
        room = bytes.capacity() > bytes.size() ? std::min(kReadChunk, bytes.capacity() - bytes.size()) : kReadChunk;
    }
}

}  // namespace

FileResult readWholeStream(int fd, const std::string& name, std::size_t limit, Bytes& bytes,
                                const KeepReading& keepReading)
{
    FileResult result;
    result.path = name;
    result.stream = true;
    result.limit = limit;
    return readToEnd(fd, std::move(result), limit, kReadChunk - 1, bytes, keepReading);
}

FileResult readWholeFile(const std::string& path, std::size_t limit, Bytes& bytes,
                              const KeepReading& keepReading)
{
    FileResult refused;
    refused.path = path;
    bytes.clear();
    Descriptor descriptor;
    if (const int error = openExisting(path, OpenFor::Reading, descriptor); error != 0) {
        return withFault(std::move(refused), openFault(error), error);
    }
    FileStatus status;
    if (const int error = statusOf(descriptor.get(), status); error != 0) {
        return withFault(std::move(refused), FileFault::StatusFailed, error);
    }
    if (status.kind != FileKind::Regular) {
        refused.kind = kindText(status.kind);
        return withFault(std::move(refused), FileFault::NotRegularFile);
    }
    FileResult start;
    start.path = path;
    start.limit = limit;
    FileResult result = readToEnd(descriptor.get(), std::move(start), limit,
                                       static_cast<std::size_t>(std::max<std::int64_t>(status.size, 0)), bytes,
                                       keepReading);
    const int closeError = descriptor.close();
    if (result && closeError != 0) {
        bytes.clear();
        return withFault(std::move(result), FileFault::ReadCloseFailed, closeError);
    }
    return result;
}

}  // namespace files
