/*
 * Turns the outcome of a file operation into a sentence for the user. withFault and openFault fill
 * in a FileResult from a system error, and describe later picks one of two wordings by the inPlace
 * flag: one for files read or written whole, one for bytes moved inside a file and for its lock.
 * The same fault can read differently in each, because what is left on disk differs. The remaining
 * functions word byte ranges and the folder faults that come after a new file already has its
 * name.
 */
#include "files/FileResult.h"

#include "core/Quoted.h"
#include "files/FileIo.h"

namespace files {

namespace {

// systemError is empty when no system error number came with the fault, as when a read meets the
// end of the file. Each caller therefore passes the words that fit its own fault.
std::string reasonOf(const FileResult& result, const char* whenSilent)
{
    return result.systemError.empty() ? std::string(whenSilent) : result.systemError;
}

// A file read or written whole: what went wrong, and what became of the
// file that was there.
std::string wholeFileSentence(const FileResult& result)
{
    const std::string file = result.stream ? result.path : modCore::quoted(result.path);
    const auto reason = [&result](const char* whenSilent) { return reasonOf(result, whenSilent); };
    std::string kept;
    // kept tells what became of the old file and follows a finished sentence, so each form starts
    // with a space. With a temporary file left over, both facts are told: the target is untouched
    // or absent, and the new file is still beside it. A stream with no such leftover gets nothing,
    // as it has no file to keep.
    if (!result.temporaryLeft.empty()) {
        kept = (result.targetExisted ? " " + file + " was left as it was" : std::string(" No file took its name")) +
               ", but the new file beside it, " + modCore::quoted(result.temporaryLeft) +
               ", could not be removed again (" + result.temporaryError + ") and is still there.";
    } else if (!result.stream) {
        kept = result.targetExisted ? " " + file + " was left as it was." : " No file was made.";
    }

    switch (result.fault) {
    case FileFault::None:
        return {};
    case FileFault::NotFound:
        return file + " cannot be read: it does not exist.";
    case FileFault::NotRegularFile:
        // One fault serves two operations: kind is filled when a read was refused, and is empty
        // when a replacement was refused.
        if (!result.kind.empty()) {
            return file + " is " + result.kind + ", not a file: nothing was read.";
        }
        return file + " is not a regular file, so it is not replaced; it was left as it is.";
    case FileFault::AccessDenied:
        // An existing target means that a replacement was refused; otherwise it was the opening
        // that failed.
        if (result.targetExisted) {
            return file + " may not be written (" + reason("access denied") + "), so it is not replaced; it was " +
                   "left as it is.";
        }
        return file + " cannot be opened: " + reason("access denied") + ".";
    case FileFault::OpenFailed:
        return file + " cannot be opened: " + reason("unknown error") + ".";
    case FileFault::StatusFailed:
        return file + " was opened, but what it is could not be learnt (" + reason("unknown error") +
               "): nothing was read.";
    case FileFault::ReadFailed:
        return file + " could not be read: " + reason("unknown error") + ".";
    // The bytes did arrive, but a failed close makes them doubtful, so the sentence says that they
    // are dropped.
    case FileFault::ReadCloseFailed:
        return file + " could not be read: it could not be closed after the read (" + reason("unknown error") +
               "), so what was read is not used.";
    case FileFault::TooLarge:
        return file + " holds more than " + std::to_string(result.limit) + " bytes, the most that is read.";
    // The braces are needed because a later case label may not jump past the initialisation of
    // named. The target is named only when it is known, and either branch supplies the closing
    // bracket. A dangling link has nothing behind it to leave alone, so its ending says that no
    // file was made.
    case FileFault::IsLink: {
        std::string named;
        if (!result.linkTarget.empty()) {
            named = " (to " + modCore::quoted(result.linkTarget) + (result.linkDangling ? ", which does not exist)" : ")");
        }
        return file + " is a symbolic link" + named + "; nothing is written through a link, so the link" +
               (result.linkDangling ? " was left as it was and no file was made."
                                    : " and what it names were left as they were.") +
               " Name a regular file or a new one.";
    }
    // This comes before a new file is made, so the sentence says that nothing changed and does not
    // add kept.
    case FileFault::CheckFailed:
        return file + " cannot be written: what stands at that name could not be looked at (" +
               reason("unknown error") + "). Nothing was made or changed.";
    case FileFault::CreateFailed:
        // A missing folder is named outright, in place of the system's reason.
        if (result.folderMissing) {
            return file + " cannot be written: its folder does not exist." + kept;
        }
        return file + " cannot be written: no new file can be made in its folder (" + reason("unknown error") +
               ")." + kept;
    case FileFault::ModeFailed:
        return file + " could not be written: the new file could not take the old one's permissions (" +
               reason("unknown error") + ")." + kept;
    // The fallback words cover a write that stopped without an error number, as writeFully reports
    // with -1.
    case FileFault::WriteFailed:
        return file + " could not be written: " + reason("no more bytes were accepted") + "." + kept;
    case FileFault::FlushFailed:
        return file + " could not be written: the new bytes could not be flushed to the storage device (" +
               reason("unknown error") + ")." + kept;
    case FileFault::CloseFailed:
        return file + " could not be written: the new file could not be closed (" + reason("unknown error") + ")." +
               kept;
    case FileFault::RenameFailed:
        return file + " could not be written: the new file could not take its name (" + reason("unknown error") +
               ")." + kept;
    // These come after the new file took its name, so kept would be false here: the old file is
    // gone. The crash warning is added only where the flush did not succeed.
    case FileFault::FolderOpenFailed:
    case FileFault::FolderFlushFailed:
    case FileFault::FolderCloseFailed:
        return file + " was written, but its folder " + folderFlushClause(result) +
               (folderEntriesMayBeLost(result) ? ", so after a crash the folder may not show the new file." : ".");
    // Faults of in-place transfers and locks, which this wording does not cover. They are listed
    // instead of caught by a default, so that a compiler that checks switches can point out a
    // fault added later.
    case FileFault::LookFailed:
    case FileFault::OutOfRange:
    case FileFault::WriteFailedUnrestored:
    case FileFault::LockOpenFailed:
    case FileFault::LockStatusFailed:
    case FileFault::LockFailed:
    case FileFault::LockWaitedOut:
    case FileFault::LockLookFailed:
    case FileFault::KeptReplaced:
        break;
    }
    return file + " met an unknown fault.";
}

// Bytes moved inside a file, or its lock: what went wrong, quoting the
// numbers.
std::string inPlaceSentence(const FileResult& result)
{
    const std::string file = modCore::quoted(result.path);
    const std::string bytes = byteRange(result.offset, result.length);
    const auto reason = [&result](const char* whenSilent) { return reasonOf(result, whenSilent); };

    switch (result.fault) {
    case FileFault::None:
        return {};
    case FileFault::NotFound:
        return file + " does not exist.";
    case FileFault::NotRegularFile:
        return file + " is not a regular file.";
    case FileFault::AccessDenied:
        // openedFor tells which access was refused: a file may be readable and still fail here
        // when it was opened for writing as well.
        return file + (result.openedFor == OpenFor::Reading ? " cannot be opened for reading: "
                                                         : " cannot be opened for reading and writing: ") +
               reason("access denied") + ".";
    case FileFault::OpenFailed:
        return file + " cannot be opened: " + reason("unknown error") + ".";
    case FileFault::LookFailed:
        return file + " could not be looked at before it is opened: " + reason("unknown error") + ".";
    case FileFault::StatusFailed:
        return file + " was opened, but what it is could not be learnt: " + reason("unknown error") + ".";
    case FileFault::OutOfRange:
        // Two ways to be out of range. A negative offset has no sensible range to show. Otherwise
        // the range is set against the size: offset 100 and length 16 in a file of 110 bytes reads
        // "needs bytes 100 to 115, the file has 110 bytes".
        if (result.offset < 0) {
            return file + " has no byte " + std::to_string(result.offset) +
                   ": a transfer cannot start before the first byte of the file.";
        }
        return file + " is too short: the transfer needs " + bytes + ", the file has " +
               std::to_string(result.fileSize) + " bytes.";
    case FileFault::TooLarge:
        return file + " holds " + std::to_string(result.fileSize) + " bytes, more than the " +
               std::to_string(result.mostBytes) + " that are read as a ROM image.";
    case FileFault::ReadFailed:
        return file + " could not be read at " + bytes + ": " + reason("the file ended early") + ".";
    case FileFault::WriteFailed:
        return file + " could not be written at " + bytes + ": " + reason("no more bytes were accepted") + ".";
    // Unlike WriteFailed, this one tells that the file itself has changed: bytesWritten bytes of
    // the new data went in and the old ones could not be put back.
    case FileFault::WriteFailedUnrestored:
        return file + " could not be written at " + bytes + " (" + reason("no more bytes were accepted") + "), and the " +
               std::to_string(result.bytesWritten) + " bytes that went in could not be put back.";
    // The bytes are in the file but may not outlast a crash, so the sentence says "may not keep".
    // In the whole-file wording the same fault leaves the old file in place and counts as not
    // written.
    case FileFault::FlushFailed:
        return file + " may not keep " + bytes + ": they were written but could not be flushed to the storage " +
               "device (" + reason("unknown error") + ").";
    case FileFault::CloseFailed:
        // A length of zero or less means that the file was only opened and checked, so no range is
        // named.
        if (result.length <= 0) {
            return file + " could not be closed after it was opened and checked: " + reason("unknown error") + ".";
        }
        return file + " could not be closed after the transfer of " + bytes + ": " + reason("unknown error") + ".";
    case FileFault::LockOpenFailed:
        return file + " cannot be opened to be locked: " + reason("unknown error") + ".";
    case FileFault::LockStatusFailed:
        return file + " was opened to be locked, but what it is could not be learnt: " + reason("unknown error") + ".";
    case FileFault::LockFailed:
        return file + " could not be locked: " + reason("unknown error") + ".";
    // waitedMs is quoted as the caller recorded it; the same holds for KeptReplaced below.
    case FileFault::LockWaitedOut:
        return file + " is being written by another run of this tool; this one waited " +
               std::to_string(result.waitedMs) + " ms for its lock, then gave up.";
    case FileFault::LockLookFailed:
        return file + " could not be looked at once it was locked: " + reason("unknown error") + ".";
    case FileFault::KeptReplaced:
        return file + " kept being replaced by other runs of this tool for " + std::to_string(result.waitedMs) +
               " ms; gave up waiting.";
    // Faults of whole-file reads and replacements, listed for the same reason as in
    // wholeFileSentence.
    case FileFault::ReadCloseFailed:
    case FileFault::IsLink:
    case FileFault::CheckFailed:
    case FileFault::CreateFailed:
    case FileFault::ModeFailed:
    case FileFault::RenameFailed:
    case FileFault::FolderOpenFailed:
    case FileFault::FolderFlushFailed:
    case FileFault::FolderCloseFailed:
        break;
    }
    return file + " met an unknown fault.";
}

}  // namespace

// Works on its own copy and returns it, so a result that already holds path and range can be
// passed in and handed on in one expression. An error of 0 or below, such as the -1 of readFully,
// has no system sentence and leaves systemError as it was.
FileResult withFault(FileResult result, FileFault fault, int error)
{
    result.fault = fault;
    if (error > 0) {
        result.systemError = errorText(error);
    }
    return result;
}

// Goes through openFailure, so that error numbers, which differ between systems, are not read
// here. What it cannot place becomes OpenFailed, whose sentence gives the system's own reason.
FileFault openFault(int error)
{
    switch (openFailure(error)) {
    case OpenFailure::NotFound:
        return FileFault::NotFound;
    case OpenFailure::AccessDenied:
        return FileFault::AccessDenied;
    case OpenFailure::NotRegularFile:
        return FileFault::NotRegularFile;
    case OpenFailure::Other:
        break;
    }
    return FileFault::OpenFailed;
}

// inPlace must match the operation that filled the result: a RenameFailed marked as in place, for
// example, ends as "met an unknown fault". A result without a fault gives an empty text.
std::string describe(const FileResult& result)
{
    return result.inPlace ? inPlaceSentence(result) : wholeFileSentence(result);
}

std::string byteRange(std::int64_t offset, std::int64_t length)
{
    // An empty transfer, such as the check of a file's size, has no last
    // byte. The last byte is summed unsigned so that an offset near the top
    // of the range cannot overflow.
    if (length <= 0) {
        return "no bytes, at byte " + std::to_string(offset);
    }
    // The last byte is included, hence the - 1: offset 100 and length 16 give "bytes 100 to 115".
    return "bytes " + std::to_string(offset) + " to " +
           std::to_string(static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(length) - 1);
}

// Gives only the part of a sentence that follows the folder's name, without a full stop, so that a
// caller can add to it. Any fault that is not one of the three folder faults gives an empty text.
std::string folderFlushClause(const FileResult& result)
{
    const std::string reason = " (" + reasonOf(result, "unknown error") + ")";
    switch (result.fault) {
    case FileFault::FolderOpenFailed:
        return "could not be opened to be flushed to the storage device" + reason;
    case FileFault::FolderFlushFailed:
        return "could not be flushed to the storage device" + reason;
    case FileFault::FolderCloseFailed:
        return "could not be closed after its flush to the storage device" + reason;
    default:
        return {};
    }
}

// FolderCloseFailed is left out because the flush had already succeeded by then, so the folder's
// entry is on the device.
bool folderEntriesMayBeLost(const FileResult& result)
{
    return result.fault == FileFault::FolderOpenFailed || result.fault == FileFault::FolderFlushFailed;
}

// True for the faults met after the rename. The result is still a failure, yet the new content
// stands under the target's name, so a caller must not treat the old file as kept.
bool newFileInPlace(const FileResult& result)
{
    return result.fault == FileFault::FolderOpenFailed || result.fault == FileFault::FolderFlushFailed ||
           result.fault == FileFault::FolderCloseFailed;
}

}  // namespace files
