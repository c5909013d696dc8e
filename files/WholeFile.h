#pragma once

#include "files/Bytes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

// Files that are read or written whole, such as the images and the demo ROM,
// as opposed to the ROM's frames, which are transferred in place.
namespace files {

enum class WholeFileFault {
    None,
    NotFound,         // no file at the path
    NotRegularFile,   // a target that is a directory, device, FIFO or socket
    AccessDenied,
    OpenFailed,       // any other reason the file could not be opened
    ReadFailed,
    StatusFailed,     // a file opened for reading whose kind and size could not be learnt
    ReadCloseFailed,  // a file read whole that could not be closed afterwards
    TooLarge,         // more bytes than the reader takes
    IsLink,           // a symbolic link where a file is to be written whole, refused
    CheckFailed,      // what stands at the path could not be looked at before a replacement
    CreateFailed,     // the temporary file beside the target
    ModeFailed,       // the old file's permission bits could not be given to the new one
    WriteFailed,
    FlushFailed,
    CloseFailed,
    RenameFailed,
    FolderOpenFailed,   // the new file is in place; its folder could not be opened to be flushed
    FolderFlushFailed,  // the new file is in place, its folder entry not yet on the device
    FolderCloseFailed,  // the new file and its folder entry are on the device; the folder's close failed
};

struct [[nodiscard]] WholeFileResult {
    WholeFileFault fault = WholeFileFault::None;
    std::string path;          // as the caller named it, or a name such as "standard input"
    std::string systemError;   // strerror text, when the system gave one
    std::size_t limit = 0;     // for TooLarge
    bool targetExisted = false;  // for a replacement: there was a file to keep
    bool folderMissing = false;  // for CreateFailed: the folder it would go in does not exist
    bool stream = false;         // an open stream, named by what it is rather than by a path
    std::string kind;            // for NotRegularFile on a read: what the path names ("a FIFO")
    std::string temporaryLeft;   // a failed replacement's new file, when it could not be removed
    std::string temporaryError;  // why it could not be
    std::string linkTarget;      // for IsLink: what the link says, when it could be read
    bool linkDangling = false;   // for IsLink: the link names nothing that exists

    explicit operator bool() const { return fault == WholeFileFault::None; }
};

// One sentence naming the file: what went wrong, and what became of the file
// that was there:
//   "keep.png" could not be written: Input/output error. "keep.png" was left as it was.
std::string describe(const WholeFileResult& result);

// For a fault of a folder's flush (FolderOpenFailed, FolderFlushFailed,
// FolderCloseFailed), what became of the folder, as the end of a sentence
// that names it: "could not be flushed to the storage device (Input/output
// error)". Empty for any other result.
std::string folderFlushClause(const WholeFileResult& result);

// Whether a folder's flush that failed may have left its new entries off the
// device, so that after a crash it may not show them: not when only the
// folder's close after its flush failed.
bool folderEntriesMayBeLost(const WholeFileResult& result);

// Whether the new file of a replacement took its name and only its folder's
// flush failed, so that the file holds every new byte.
bool newFileInPlace(const WholeFileResult& result);

// What a replacement does with a symbolic link at the path it is given.
enum class AtLink {
    // The file the link names is replaced and the link kept: a file that is
    // edited in place, such as a ROM, through a link to it. A link that
    // names nothing is replaced itself.
    WriteTarget,
    // The link is refused (IsLink), dangling or not, and it and whatever it
    // names are left as they are: a file that a command makes anew, which
    // never goes through a link. A link that appears at the path while the
    // new file is written is replaced itself, never written through.
    Refuse,
};

// IsLink when path is a symbolic link, as a replacement with AtLink::Refuse
// refuses it, so that a command can turn it away before any other work;
// CheckFailed when what stands there could not be looked at; else None.
WholeFileResult refuseLink(const std::string& path);

// Replaces the file at path (the system's own bytes) with bytes, so that it
// holds either what it held or all of the new bytes, never a part: the bytes
// go to a new file beside it, every write checked, flushed to the storage
// device, then renamed over it. An existing file that is not a regular file
// is refused and left alone; a link is followed or refused as atLink says. The
// new file keeps the permission bits of the old one, and its owner and group
// where this process may give them. No temporary file outlives the call,
// unless a failed one cannot be removed again (the result then names it);
// those that killed runs left beside path, of processes that are gone, are
// removed.
WholeFileResult replaceFile(const std::string& path, std::span<const std::uint8_t> bytes, AtLink atLink);

// A job that replaces many files, such as a folder of images: each file as
// replaceFile replaces it, flushed before its rename, but its folder's new
// entry is not yet flushed when replace returns, and a folder is read for
// the temporary files that killed runs left only at the job's first
// replacement in it. The job flushes each folder once with flushFolder after
// its last file, and reports none of them as written before that.
class ReplacementJob {
public:
    WholeFileResult replace(const std::string& path, std::span<const std::uint8_t> bytes, AtLink atLink);

private:
    // Per folder, the names in it that may be temporary files of a
    // replacement, as the job's first replacement there found them.
    std::map<std::string, std::vector<std::string>> candidates_;
};

// Flushes a folder's entries (the names that replacements gave) to the storage
// device; a file system that cannot flush a folder counts as done. A failure
// is FolderOpenFailed, FolderFlushFailed or FolderCloseFailed, by the call
// that failed, with the folder as its path.
WholeFileResult flushFolder(const std::string& folder);

// Writes bytes to an open stream, such as standard output, checking every write.
WholeFileResult writeToStream(int fd, const std::string& name, std::span<const std::uint8_t> bytes);

// Reads a file, or an open stream, whole into bytes, refusing more than limit
// bytes. A path must name a regular file: it is opened without waiting for a
// writer and checked before the first read, so that a FIFO, a device or a
// folder is refused at once. keepReading sees the bytes read so far after every read; when it
// says no, reading stops there and the call succeeds with what it has, so a
// caller can turn away a stream whose first bytes are wrong without waiting
// for its end.
using KeepReading = std::function<bool(std::span<const std::uint8_t> soFar)>;
WholeFileResult readWholeFile(const std::string& path, std::size_t limit, Bytes& bytes,
                              const KeepReading& keepReading);
WholeFileResult readWholeStream(int fd, const std::string& name, std::size_t limit, Bytes& bytes,
                                const KeepReading& keepReading);

}  // namespace files
