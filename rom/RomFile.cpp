#include "rom/RomFile.h"

#include "core/Quoted.h"
#include "files/FileIo.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace rom {

using files::FileFault;
using files::FileResult;

namespace {

FileResult fault(FileResult result, FileFault kind, int error = 0)
{
    result.fault = kind;
    if (error != 0) {
        result.systemError = files::errorText(error);
    }
    return result;
}

// Opens the file for a transfer of result.length bytes at result.offset and
// checks that every one of those bytes exists. On success the descriptor is
// valid and result.fileSize is set.
FileResult openForTransfer(FileResult result, files::Descriptor& descriptor)
{
    // Looked at before it is opened, so that a FIFO, socket or device standing
    // where the ROM was is refused without the open blocking on it or acting
    // on it; the descriptor is checked again below against a swap meanwhile.
    files::FileStatus before;
    if (const int error = files::lookAt(result.path, before); error != 0) {
        const FileFault kind = files::openFault(error);
        return fault(std::move(result), kind == FileFault::OpenFailed ? FileFault::LookFailed : kind, error);
    }
    if (before.kind != files::FileKind::Regular) {
        return fault(std::move(result), FileFault::NotRegularFile);
    }

    if (const int error = files::openExisting(result.path, result.openedFor, descriptor); error != 0) {
        return fault(std::move(result), files::openFault(error), error);
    }

    files::FileStatus status;
    if (const int error = files::statusOf(descriptor.get(), status); error != 0) {
        return fault(std::move(result), FileFault::StatusFailed, error);
    }
    if (status.kind != files::FileKind::Regular) {
        return fault(std::move(result), FileFault::NotRegularFile);
    }
    result.fileSize = status.size;
    if (result.fileSize > result.mostBytes) {
        return fault(std::move(result), FileFault::TooLarge);
    }

    // Written so that no sum can overflow, whatever the caller passes.
    if (result.offset < 0 || result.length > result.fileSize || result.offset > result.fileSize - result.length) {
        return fault(std::move(result), FileFault::OutOfRange);
    }
    return result;
}

FileResult closeAfterTransfer(FileResult result, files::Descriptor& descriptor)
{
    const int error = descriptor.close();
    if (result && error != 0) {
        return fault(std::move(result), FileFault::CloseFailed, error);
    }
    return result;
}

FileResult startResult(const std::string& path, files::OpenFor use, std::int64_t offset, std::size_t length,
                      std::int64_t mostBytes)
{
    FileResult result;
    result.path = path;
    result.inPlace = true;
    result.openedFor = use;
    result.offset = offset;
    result.length = static_cast<std::int64_t>(length);
    result.mostBytes = mostBytes;
    return result;
}

FileResult readInto(FileResult result, int fd, std::span<std::uint8_t> bytes)
{
    const int error = files::readFully(fd, result.offset, bytes);
    if (error != 0) {
        return fault(std::move(result), FileFault::ReadFailed, error > 0 ? error : 0);
    }
    return result;
}

FileResult writeAt(FileResult result, int fd, std::span<const std::uint8_t> bytes)
{
    // Keep the bytes being replaced, so that a write that fails half-way can
    // be undone instead of leaving a torn frame in the ROM.
    std::vector<std::uint8_t> original(bytes.size());
    result = readInto(std::move(result), fd, original);
    if (!result) {
        return result;
    }

    std::size_t written = 0;
    const int writeError = files::writeFully(fd, result.offset, bytes, written);
    result.bytesWritten = static_cast<std::int64_t>(written);
    if (writeError != 0) {
        // Only the bytes that went in are put back: the rest never left the
        // file, and on a full disk a rewrite of them could fail where the
        // undo itself would not.
        std::size_t rewritten = 0;
        const bool restored =
            written == 0 ||
            (files::writeFully(fd, result.offset, std::span(original).first(written), rewritten) == 0 &&
             files::flush(fd) == 0);
        return fault(std::move(result), restored ? FileFault::WriteFailed : FileFault::WriteFailedUnrestored,
                     writeError > 0 ? writeError : 0);
    }

    const int flushError = files::flush(fd);
    if (flushError != 0) {
        return fault(std::move(result), FileFault::FlushFailed, flushError);
    }
    return result;
}

}  // namespace

bool fileMayHaveChanged(const FileResult& result)
{
    switch (result.fault) {
    case FileFault::None:
        return result.bytesWritten > 0;
    case FileFault::NotFound:
    case FileFault::NotRegularFile:
    case FileFault::AccessDenied:
    case FileFault::OpenFailed:
    case FileFault::LookFailed:
    case FileFault::StatusFailed:
    case FileFault::OutOfRange:
    case FileFault::TooLarge:
    case FileFault::ReadFailed:
    case FileFault::WriteFailed:
    // A file read or written whole, and a lock, write nothing in place.
    case FileFault::ReadCloseFailed:
    case FileFault::IsLink:
    case FileFault::CheckFailed:
    case FileFault::CreateFailed:
    case FileFault::ModeFailed:
    case FileFault::RenameFailed:
    case FileFault::FolderOpenFailed:
    case FileFault::FolderFlushFailed:
    case FileFault::FolderCloseFailed:
    case FileFault::LockOpenFailed:
    case FileFault::LockStatusFailed:
    case FileFault::LockFailed:
    case FileFault::LockWaitedOut:
    case FileFault::LockLookFailed:
    case FileFault::KeptReplaced:
        return false;
    case FileFault::WriteFailedUnrestored:
    case FileFault::FlushFailed:
    case FileFault::CloseFailed:
        return result.bytesWritten > 0;
    }
    return true;
}

std::string fileStateAfter(const FileResult& result)
{
    if (!fileMayHaveChanged(result)) {
        if (result.bytesWritten == 0) {
            return "Nothing was written.";
        }
        return "The " + std::to_string(result.bytesWritten) + " bytes that went in were put back: the file is unchanged.";
    }
    const std::string changed = files::byteRange(result.offset, result.bytesWritten);
    if (result.fault == FileFault::WriteFailedUnrestored) {
        return "The file's " + changed + " may now differ from what they were; every other byte is unchanged.";
    }
    return "The file's " + changed + " hold the new bytes but may not be kept; every other byte is unchanged.";
}

FileResult readBytes(const std::string& path, std::int64_t offset, std::span<std::uint8_t> bytes, files::OpenFor use,
                    std::int64_t mostBytes)
{
    files::Descriptor descriptor;
    FileResult result = openForTransfer(startResult(path, use, offset, bytes.size(), mostBytes), descriptor);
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

FileResult readWhole(const std::string& path, std::int64_t mostBytes, files::Bytes& bytes)
{
    files::Descriptor descriptor;
    FileResult result = openForTransfer(startResult(path, files::OpenFor::Reading, 0, 0, mostBytes), descriptor);
    files::Bytes whole;
    if (result) {
        result.length = result.fileSize;
        whole.resize(static_cast<std::size_t>(result.fileSize));
        result = readInto(std::move(result), descriptor.get(), whole);
    }
    result = closeAfterTransfer(std::move(result), descriptor);
    if (result) {
        bytes = std::move(whole);
    }
    return result;
}

FileResult writeBytes(const std::string& path, std::int64_t offset, std::span<const std::uint8_t> bytes,
                     std::int64_t mostBytes)
{
    files::Descriptor descriptor;
    FileResult result =
        openForTransfer(startResult(path, files::OpenFor::ReadingAndWriting, offset, bytes.size(), mostBytes), descriptor);
    if (result) {
        result = writeAt(std::move(result), descriptor.get(), bytes);
    }
    return closeAfterTransfer(std::move(result), descriptor);
}

}  // namespace rom
