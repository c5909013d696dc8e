#include "rom/RomFile.h"

#include "core/Quoted.h"
#include "files/FileIo.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace rom {

namespace {

RomResult fault(RomResult result, RomFault kind, int error = 0)
{
    result.fault = kind;
    if (error != 0) {
        result.systemError = files::errorText(error);
    }
    return result;
}

RomFault openFault(int error)
{
    switch (files::openFailure(error)) {
    case files::OpenFailure::NotFound:
        return RomFault::NotFound;
    case files::OpenFailure::AccessDenied:
        return RomFault::AccessDenied;
    case files::OpenFailure::NotRegularFile:
        return RomFault::NotRegularFile;
    case files::OpenFailure::Other:
        break;
    }
    return RomFault::OpenFailed;
}

// Opens the file for a transfer of result.length bytes at result.offset and
// checks that every one of those bytes exists. On success the descriptor is
// valid and result.fileSize is set.
RomResult openForTransfer(RomResult result, files::Descriptor& descriptor)
{
    // Looked at before it is opened, so that a FIFO, socket or device standing
    // where the ROM was is refused without the open blocking on it or acting
    // on it; the descriptor is checked again below against a swap meanwhile.
    files::FileStatus before;
    if (const int error = files::lookAt(result.path, before); error != 0) {
        const RomFault kind = openFault(error);
        return fault(std::move(result), kind == RomFault::OpenFailed ? RomFault::LookFailed : kind, error);
    }
    if (before.kind != files::FileKind::Regular) {
        return fault(std::move(result), RomFault::NotRegularFile);
    }

    const files::OpenFor use =
        result.access == Access::ReadOnly ? files::OpenFor::Reading : files::OpenFor::ReadingAndWriting;
    if (const int error = files::openExisting(result.path, use, descriptor); error != 0) {
        return fault(std::move(result), openFault(error), error);
    }

    files::FileStatus status;
    if (const int error = files::statusOf(descriptor.get(), status); error != 0) {
        return fault(std::move(result), RomFault::StatusFailed, error);
    }
    if (status.kind != files::FileKind::Regular) {
        return fault(std::move(result), RomFault::NotRegularFile);
    }
    result.fileSize = status.size;
    if (result.fileSize > result.mostBytes) {
        return fault(std::move(result), RomFault::TooLarge);
    }

    // Written so that no sum can overflow, whatever the caller passes.
    if (result.offset < 0 || result.length > result.fileSize || result.offset > result.fileSize - result.length) {
        return fault(std::move(result), RomFault::OutOfRange);
    }
    return result;
}

RomResult closeAfterTransfer(RomResult result, files::Descriptor& descriptor)
{
    const int error = descriptor.close();
    if (result && error != 0) {
        return fault(std::move(result), RomFault::CloseFailed, error);
    }
    return result;
}

RomResult startResult(const std::string& path, Access access, std::int64_t offset, std::size_t length,
                      std::int64_t mostBytes)
{
    RomResult result;
    result.path = path;
    result.access = access;
    result.offset = offset;
    result.length = static_cast<std::int64_t>(length);
    result.mostBytes = mostBytes;
    return result;
}

RomResult readInto(RomResult result, int fd, std::span<std::uint8_t> bytes)
{
    const int error = files::readFully(fd, result.offset, bytes);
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
        return fault(std::move(result), restored ? RomFault::WriteFailed : RomFault::WriteFailedUnrestored,
                     writeError > 0 ? writeError : 0);
    }

    const int flushError = files::flush(fd);
    if (flushError != 0) {
        return fault(std::move(result), RomFault::FlushFailed, flushError);
    }
    return result;
}

}  // namespace

namespace {

// "bytes 128 to 191". The last byte is summed unsigned so that an offset near
// the top of the range cannot overflow; the texts that use it start at byte 0
// or later.
std::string byteRange(std::int64_t offset, std::int64_t length)
{
    // An empty transfer, such as the check of a file's size, has no last byte.
    if (length <= 0) {
        return "no bytes, at byte " + std::to_string(offset);
    }
    return "bytes " + std::to_string(offset) + " to " +
           std::to_string(static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(length) - 1);
}

}  // namespace

bool fileMayHaveChanged(const RomResult& result)
{
    switch (result.fault) {
    case RomFault::None:
        return result.bytesWritten > 0;
    case RomFault::NotFound:
    case RomFault::NotRegularFile:
    case RomFault::AccessDenied:
    case RomFault::OpenFailed:
    case RomFault::LookFailed:
    case RomFault::StatusFailed:
    case RomFault::OutOfRange:
    case RomFault::TooLarge:
    case RomFault::ReadFailed:
    case RomFault::WriteFailed:
        return false;
    case RomFault::WriteFailedUnrestored:
    case RomFault::FlushFailed:
    case RomFault::CloseFailed:
        return result.bytesWritten > 0;
    }
    return true;
}

std::string fileStateAfter(const RomResult& result)
{
    if (!fileMayHaveChanged(result)) {
        if (result.bytesWritten == 0) {
            return "Nothing was written.";
        }
        return "The " + std::to_string(result.bytesWritten) + " bytes that went in were put back: the file is unchanged.";
    }
    const std::string changed = byteRange(result.offset, result.bytesWritten);
    if (result.fault == RomFault::WriteFailedUnrestored) {
        return "The file's " + changed + " may now differ from what they were; every other byte is unchanged.";
    }
    return "The file's " + changed + " hold the new bytes but may not be kept; every other byte is unchanged.";
}

std::string describe(const RomResult& result)
{
    const std::string file = modCore::quoted(result.path);
    const std::string bytes = byteRange(result.offset, result.length);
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
    case RomFault::LookFailed:
        return file + " could not be looked at before it is opened: " + reason("unknown error") + ".";
    case RomFault::StatusFailed:
        return file + " was opened, but what it is could not be learnt: " + reason("unknown error") + ".";
    case RomFault::OutOfRange:
        if (result.offset < 0) {
            return file + " has no byte " + std::to_string(result.offset) +
                   ": a transfer cannot start before the first byte of the file.";
        }
        return file + " is too short: the transfer needs " + bytes + ", the file has " +
               std::to_string(result.fileSize) + " bytes.";
    case RomFault::TooLarge:
        return file + " holds " + std::to_string(result.fileSize) + " bytes, more than the " +
               std::to_string(result.mostBytes) + " that are read as a ROM image.";
    case RomFault::ReadFailed:
        return file + " could not be read at " + bytes + ": " + reason("the file ended early") + ".";
    case RomFault::WriteFailed:
        return file + " could not be written at " + bytes + ": " + reason("no more bytes were accepted") + ".";
    case RomFault::WriteFailedUnrestored:
        return file + " could not be written at " + bytes + " (" + reason("no more bytes were accepted") + "), and the " +
               std::to_string(result.bytesWritten) + " bytes that went in could not be put back.";
    case RomFault::FlushFailed:
        return file + " may not keep " + bytes + ": they were written but could not be flushed to the storage " +
               "device (" + reason("unknown error") + ").";
    case RomFault::CloseFailed:
        if (result.length <= 0) {
            return file + " could not be closed after it was opened and checked: " + reason("unknown error") + ".";
        }
        return file + " could not be closed after the transfer of " + bytes + ": " + reason("unknown error") + ".";
    }
    return file + " met an unknown fault.";
}

RomResult readBytes(const std::string& path, std::int64_t offset, std::span<std::uint8_t> bytes, Access access,
                    std::int64_t mostBytes)
{
    files::Descriptor descriptor;
    RomResult result = openForTransfer(startResult(path, access, offset, bytes.size(), mostBytes), descriptor);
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

RomResult readWhole(const std::string& path, std::int64_t mostBytes, files::Bytes& bytes)
{
    files::Descriptor descriptor;
    RomResult result = openForTransfer(startResult(path, Access::ReadOnly, 0, 0, mostBytes), descriptor);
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

RomResult writeBytes(const std::string& path, std::int64_t offset, std::span<const std::uint8_t> bytes,
                     std::int64_t mostBytes)
{
    files::Descriptor descriptor;
    RomResult result =
        openForTransfer(startResult(path, Access::ReadWrite, offset, bytes.size(), mostBytes), descriptor);
    if (result) {
        result = writeAt(std::move(result), descriptor.get(), bytes);
    }
    return closeAfterTransfer(std::move(result), descriptor);
}

}  // namespace rom
