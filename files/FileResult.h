#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

// What became of an operation on a file: one list of faults for every file
// the tool reads, writes or locks, whole (WholeFile.h) or in place (rom/),
// with one sentence for each. The faults say what failed in the file's own
// terms, on every system; the system's own error is only in systemError, as
// its text.
namespace files {

// No bound on the size of the file a transfer in place opens.
constexpr std::int64_t kAnySize = std::numeric_limits<std::int64_t>::max();

// How a file is opened: to be read, or to be read and written in place.
enum class OpenFor { Reading, ReadingAndWriting };

enum class FileFault {
    None,
    // Any operation on a file.
    NotFound,        // no file at the path
    NotRegularFile,  // a folder, device, FIFO or socket where a file is wanted
    AccessDenied,    // cannot be opened as the operation needs
    OpenFailed,      // any other reason the file could not be opened
    StatusFailed,    // a file opened whose kind and size could not be learnt
    ReadFailed,
    TooLarge,        // more bytes than the operation takes
    WriteFailed,     // in place: the original bytes were put back
    FlushFailed,
    CloseFailed,
    // A file read or written whole.
    ReadCloseFailed,  // a file read whole that could not be closed afterwards
    IsLink,           // a symbolic link where a file is to be written whole, refused
    CheckFailed,      // what stands at the path could not be looked at before a replacement
    CreateFailed,     // the temporary file beside the target
    ModeFailed,       // the old file's permission bits could not be given to the new one
    RenameFailed,
    FolderOpenFailed,   // the new file is in place; its folder could not be opened to be flushed
    FolderFlushFailed,  // the new file is in place, its folder entry not yet on the device
    FolderCloseFailed,  // the new file and its folder entry are on the device; the folder's close failed
    // Bytes transferred in place.
    LookFailed,             // what the path names could not be looked at before the open
    OutOfRange,             // the bytes would run past the end of the file
    WriteFailedUnrestored,  // the original bytes could not be put back either
    // The lock on a file, taken once the file was checked as a transfer in
    // place checks it.
    LockOpenFailed,    // the file could not be opened to be locked
    LockStatusFailed,  // a file opened to be locked whose kind could not be learnt
    LockFailed,        // the system refused the lock
    LockWaitedOut,     // another run held the lock all the while
    LockLookFailed,    // the path could not be looked at once the lock was taken
    KeptReplaced,      // other runs kept putting a new file at the path all the while
};

struct [[nodiscard]] FileResult {
    FileFault fault = FileFault::None;
    std::string path;         // as the caller named it, or a name such as "standard input"
    std::string systemError;  // the system's text, when it gave one
    // Bytes moved inside a file that stays (rom/'s transfers and locks),
    // rather than a file read or written whole.
    bool inPlace = false;

    // Of a file read or written whole.
    std::size_t limit = 0;       // for TooLarge
    bool targetExisted = false;  // for a replacement: there was a file to keep
    bool folderMissing = false;  // for CreateFailed: the folder it would go in does not exist
    bool stream = false;         // an open stream, named by what it is rather than by a path
    std::string kind;            // for NotRegularFile on a read: what the path names ("a FIFO")
    std::string temporaryLeft;   // a failed replacement's new file, when it could not be removed
    std::string temporaryError;  // why it could not be
    std::string linkTarget;      // for IsLink: what the link says, when it could be read
    bool linkDangling = false;   // for IsLink: the link names nothing that exists

    // Of a transfer in place.
    OpenFor openedFor = OpenFor::ReadingAndWriting;
    std::int64_t offset = 0;            // first byte of the transfer
    std::int64_t length = 0;            // bytes in the transfer
    std::int64_t fileSize = -1;         // when known
    std::int64_t mostBytes = kAnySize;  // the most bytes the file may hold for the transfer
    std::int64_t bytesWritten = 0;      // how many of the transfer's bytes went into the file

    // Of a lock: how long it was waited for, in milliseconds.
    std::int64_t waitedMs = 0;

    explicit operator bool() const { return fault == FileFault::None; }
};

// result with fault, and the system's text of error when it gives one
// (error above 0).
FileResult withFault(FileResult result, FileFault fault, int error = 0);

// The fault of an open that failed with the system's error, by
// openFailure's reading of it.
FileFault openFault(int error);

// One sentence naming the file: what went wrong, and, for a file written
// whole, what became of the file that was there; empty for a success.
//   "keep.png" could not be written: Input/output error. "keep.png" was left as it was.
//   "/roms/a.gbc" is too short: the transfer needs bytes 817088 to 817151, the file has 817100 bytes.
std::string describe(const FileResult& result);

// "bytes 128 to 191", or for no bytes "no bytes, at byte 128".
std::string byteRange(std::int64_t offset, std::int64_t length);

// For a fault of a folder's flush (FolderOpenFailed, FolderFlushFailed,
// FolderCloseFailed), what became of the folder, as the end of a sentence
// that names it: "could not be flushed to the storage device (Input/output
// error)". Empty for any other result.
std::string folderFlushClause(const FileResult& result);

// Whether a folder's flush that failed may have left its new entries off the
// device, so that after a crash it may not show them: not when only the
// folder's close after its flush failed.
bool folderEntriesMayBeLost(const FileResult& result);

// Whether the new file of a replacement took its name and only its folder's
// flush failed, so that the file holds every new byte.
bool newFileInPlace(const FileResult& result);

}  // namespace files
